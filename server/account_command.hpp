// `orbela-server account …`: resetting the password of an account, or deleting it, from the server's machine.
#pragma once

#include <span>

namespace orbela {

// `args`: what follows "account" on the command line. The process's exit status.
int run_account_command(std::span<const char* const> args);

}  // namespace orbela
