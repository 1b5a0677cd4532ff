// fault_guard.h: what the fault guard tells the rest of the process services.
#pragma once

// True once a filter has jumped out of a fault handler (to a guard point)
// instead of answering: the code that faulted may have held any lock, the
// allocator's among them, and never let it go.
bool FaultGuardLeftByJump();
