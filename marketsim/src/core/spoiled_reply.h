#pragma once

#include "core/fault_book.h"
#include "core/sim_reply.h"

// `reply` as the fault makes it: NonJson, Http500, Http400, NoData and Dash change the reply itself; Slow
// and Cut are left to the listener, which alone controls timing and the connection.
SimReply spoiled(SimReply reply, FaultKind kind);
