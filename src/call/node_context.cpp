#include "call/node_context.h"

NodeContext node;
