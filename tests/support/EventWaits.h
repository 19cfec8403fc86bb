#pragma once

#include <functional>

// Waits that end on an event instead of after a fixed pause, so a slow, loaded machine only
// makes them take longer.

// Runs the event loop until `done` holds, looking again after every batch of events (and at
// least every 10 ms, for what other threads change), without sleeping between: a flow of many
// short network steps goes at its own pace. False if `done` still fails after `timeoutMs`, a
// bound only a flow that never ends should reach.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 10000);

// Returns once the event loop has gone round: every event posted before the call (queued
// calls, deferred deletions, update requests) has been delivered. False if that took longer
// than `timeoutMs`.
bool turnEventLoop(int timeoutMs = 10000);

// Returns once a timer of `ms` started now has fired. Timers fire in the order they fall
// due, so any timer due sooner (a poll, a camera frame) has fired before it however slow the
// machine is: the bounded look that shows such a timer did nothing. False if the timer had
// not fired `ms` plus 30 s later.
bool outlastTimersDueWithin(int ms);
