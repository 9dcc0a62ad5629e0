#pragma once
// The record field lists live with the core so the solitaire engine's records
// (card actions) declare theirs the same way.
#include "platform/core/Record.h"
