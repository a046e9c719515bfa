/*
 * Counts arrivals and rounds under one mutex. Each waiter sleeps until the round number moves past
 * the one it saw when it arrived.
 */
#include "Rendezvous.h"

#include <utility>

namespace wintest {

TRendezvous::TRendezvous(int Count, std::function<void()> Step)
    : FCount(Count), FStep(std::move(Step))
{
}

void TRendezvous::ArriveAndWait()
{
    std::unique_lock Lock(FLock);
    const unsigned Round = FRound;
    if (++FArrived < FCount) {
        FAllArrived.wait(Lock, [&] { return FRound != Round; });
        return;
    }
    if (FStep)
        FStep();
    FArrived = 0;
    ++FRound;
    FAllArrived.notify_all();
}

}  // namespace wintest
