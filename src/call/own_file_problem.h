#pragma once
#include <string>

// Why a file of the node's own could not be used, from the errno that the
// file layer's own-file calls set (files/own_files.h), as a message says it.
std::string OwnFileProblem(int error);
