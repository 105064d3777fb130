#include "registers/UDMANB.h"

bool IsDMANBConnected()
{
    return false; // the module does not exist yet
}
