#pragma once
// The shared data module of the national body's database as the data forms
// use it: a form takes uses of the one module and gives them back; the
// module lives while any use is held. The registers provide the module at
// start-up; until they do, taking a use raises the "not available yet"
// notice.

#include <functional>

class TDMANB;

struct TMDMANBService
{
    // One more use of the module, created on the first use and connected
    // when AConnect is set (connection errors reach the caller).
    std::function<TDMANB *(bool AConnect)> Get;
    // Gives one use back, freeing the module with the last; answers the
    // uses left.
    std::function<int()> Free;
};

void SetDMANBService(TMDMANBService AService);
TDMANB *GetDMANB(bool AConnect);
// 0 when no module exists or no service is set.
int FreeDMANB();
