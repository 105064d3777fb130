#include "setup/Exports.h"

extern "C" int setup_init()
{
    return 1;
}
