#pragma once
// A meeting point for test threads that cannot lose a wake-up.
//
// Not std::latch or std::barrier: this target's C++ runtime has no futex, and
// their wait reads the count and only then sleeps on a condition variable,
// while the last arrival notifies without taking that variable's mutex. A
// notify that falls between the two is lost, and the thread sleeps for good.
// Here the count is read and changed under one lock.

#include <condition_variable>
#include <functional>
#include <mutex>

namespace wintest {

// Holds each thread until Count threads have arrived, as often as asked. The
// last one to arrive runs Step (which must not throw) while the others still
// wait, then lets all of them go.
class TRendezvous {
public:
    explicit TRendezvous(int Count, std::function<void()> Step = nullptr);
    TRendezvous(const TRendezvous&) = delete;
    TRendezvous& operator=(const TRendezvous&) = delete;

    void ArriveAndWait();

private:
    std::mutex FLock;
    std::condition_variable FAllArrived;
    const int FCount;
    const std::function<void()> FStep;
    int FArrived = 0;
    unsigned FRound = 0;  // rounds completed; a waiter goes when it moves on
};

}  // namespace wintest
