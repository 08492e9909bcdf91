/*
 * Defines the one state object that the node's sources share.
 */
#include "node/node_context.h"

NodeContext node;
