// Stands in for the engine library's two functions while QuorvelDll does not export them yet:
// no core is created, so the program ends its start with the installation message.
#include "host/CQuorvelCoreIF.h"

extern "C" CQuorvelCoreIF *CreateQuorvelCore(const QuorvelModule *)
{
    return nullptr;
}

extern "C" void DeleteQuorvelCore(CQuorvelCoreIF *) {}
