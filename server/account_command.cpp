// `orbela-server account …`: what an operator does to one account on the server's machine, on the store the
// service runs on (the same --data/--database options and variables).
#include "account_command.hpp"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "api/settings.hpp"
#include "app/account/credentials.hpp"
#include "store/clock.hpp"
#include "store/postgres/open.hpp"
#include "store/sqlite/open.hpp"

namespace orbela {

namespace {

// Resets one account's password or deletes the account from the command line, straight on the
// store. The arguments are split into the action, the address, the action's own flags and the
// rest, which goes to the server's settings parser and decides which database opens. The account
// is looked up before anything is asked, so both actions work on a record already found. Prompts
// and errors go to stderr and the final result line to stdout; the exit status is 0 when done, 1
// when the work failed and 2 for a wrong command line.
constexpr const char* kUsage =
    "usage: orbela-server account reset-password EMAIL [--password-stdin] [server options]\n"
    "       orbela-server account delete EMAIL [--yes] [server options]\n"
    "\n"
    "reset-password  sets a new password, read from the terminal without echo (twice), or as one line from\n"
    "                standard input with --password-stdin; every session of the account ends\n"
    "delete          deletes the account and everything it holds, after typing its address again (--yes: no\n"
    "                question)\n"
    "The store is the one the server would open with the same --data/--database options or variables.\n";

int usage_error(const std::string& message) {
  std::fprintf(stderr, "orbela-server account: %s\n%s", message.c_str(), kUsage);
  return 2;
}

int failure(const std::string& message) {
  std::fprintf(stderr, "orbela-server account: %s\n", message.c_str());
  return 1;
}

// One line of standard input without its line end; nullopt at the end of input.
std::optional<std::string> read_line() {
  std::string line;
  if (!std::getline(std::cin, line)) return std::nullopt;
  // getline drops only the "\n", so a line piped in with CRLF ends would otherwise keep "\r" as
  // the last character of the password or address.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// One line typed at the terminal with echo turned off; read plainly when standard input is no terminal.
std::optional<std::string> read_secret(const char* prompt) {
  std::fputs(prompt, stderr);
  std::fflush(stderr);
  termios saved{};
  // `saved` holds real settings only when both calls succeed; in every other case the terminal is
  // left alone and the line is read as it comes.
  bool terminal = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    termios quiet = saved;
    // Only ECHO is cleared, so the terminal still hands over whole lines and backspace still works
    // while typing.
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  // The line is kept rather than returned at once, so the saved settings come back even when input
  // ended and `line` is nullopt.
  auto line = read_line();
  if (terminal) {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // The Enter key was not echoed either, so the cursor still stands behind the prompt.
    std::fputs("\n", stderr);
  }
  return line;
}

// A PostgreSQL address wins over the SQLite path when the settings carry both. The SQLite error
// gets the path in front, because a wrong --data directory is otherwise hard to spot.
std::expected<std::unique_ptr<store::Store>, std::string> open_store(const api::Settings& settings) {
  if (settings.postgres_url) return store::open_postgres_store(*settings.postgres_url, 2);
  auto opened = store::open_sqlite_store(settings.database_path.string());
  if (!opened) return std::unexpected("database " + settings.database_path.string() + ": " + opened.error());
  return opened;
}

}  // namespace

int run_account_command(std::span<const char* const> args) {
  // Asking for help succeeds on stdout with status 0; giving no arguments prints the same text to
  // stderr with status 2.
  if (args.empty() || args[0] == std::string_view("--help") || args[0] == std::string_view("-h")) {
    std::fputs(kUsage, args.empty() ? stderr : stdout);
    return args.empty() ? 2 : 0;
  }
  const std::string_view action = args[0];
  if (action != "reset-password" && action != "delete") return usage_error("unknown action " + std::string(action));

  std::optional<std::string> address;
  bool yes = false;
  bool password_stdin = false;
  std::vector<const char*> server_args;
  for (std::size_t i = 1; i < args.size(); ++i) {
    std::string_view arg = args[i];
    // A flag counts only with its own action: --yes after reset-password falls through to the
    // server options, and that parser decides on it.
    if (arg == "--yes" && action == "delete") {
      yes = true;
    } else if (arg == "--password-stdin" && action == "reset-password") {
      password_stdin = true;
    } else if (!arg.starts_with("-") && !address) {
      address = std::string(arg);
    } else {
      server_args.push_back(args[i]);
    }
  }
  if (!address) return usage_error("name the account's address");

  // The command signs no tokens: the shared secret a PostgreSQL node must have is not needed here.
  auto parsed = api::parse_settings(std::span<const char* const>(server_args.data(), server_args.size()),
                                    [](const char* name) -> const char* {
                                      // Other variables pass through unchanged, and a token secret
                                      // that is set is used as it is; only an unset one gets the
                                      // filler.
                                      const char* value = std::getenv(name);
                                      if (!value && std::string_view(name) == "ORBELA_TOKEN_SECRET") {
                                        return "unused-the-account-command-signs-no-tokens";
                                      }
                                      return value;
                                    });
  if (!parsed) return usage_error(parsed.error());
  auto store = open_store(*parsed);
  if (!store) return failure(store.error());

  auto account = app::account_by_address(**store, *address);
  if (!account) return failure(account.error().message);

  if (action == "reset-password") {
    std::optional<std::string> password;
    if (password_stdin) {
      password = read_line();
    } else {
      password = read_secret("New password: ");
      auto again = read_secret("Repeat the new password: ");
      if (password && again && *password != *again) return failure("the two passwords differ; nothing changed");
    }
    // nullopt means that input ended before a line came. An empty line is still a value and goes
    // on to reset_password.
    if (!password) return failure("no password given; nothing changed");
    auto reset = app::reset_password(**store, *account, *password, parsed->auth.password_cost, store::now_seconds());
    if (!reset) return failure(reset.error().message);
    std::printf("The password of %s is changed; every session of it has ended.\n", account->username.c_str());
    return 0;
  }

  if (!yes) {
    std::fprintf(stderr, "This deletes %s and everything it holds, for good. Type the address again to confirm: ",
                 account->username.c_str());
    std::fflush(stderr);
    auto typed = read_line();
    // The typed text is looked up like the first address and the ids are compared, so another
    // spelling that finds the same account also confirms. A failed lookup yields a blank Account,
    // whose id is compared instead.
    if (!typed || app::account_by_address(**store, *typed).value_or(store::Account{}).id != account->id) {
      return failure("not confirmed; nothing deleted");
    }
  }
  auto deleted = app::delete_account(**store, *account);
  if (!deleted) return failure(deleted.error().message);
  std::printf("%s is deleted.\n", account->username.c_str());
  return 0;
}

}  // namespace orbela
