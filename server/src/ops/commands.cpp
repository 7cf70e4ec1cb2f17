/*
 * Parses the argument list into a command word, positional words, valued options and flags, then
 * runs one of six commands on a data folder. Commands other than init refuse a folder without a
 * database. Those that open one here run migrate first, so an older database is upgraded before
 * use. Usage mistakes are thrown as std::invalid_argument and end with exit code 2; other
 * exceptions end with 1. serve blocks SIGINT and SIGTERM before the server starts its threads and
 * stops it from a thread that waits for them.
 */
#include "ops/commands.h"

#include "ops/backup.h"

#include "api/api_server.h"
#include "input/field_reader.h"
#include "core/schema.h"
#include "core/time_util.h"
#include "demo/demo_seeder.h"
#include "domain/payments.h"
#include "domain/settings.h"
#include "domain/users.h"
#include "security/tls_files.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <pthread.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

namespace vestra {

namespace fs = std::filesystem;

namespace {

// Printed when no command is given, for an unknown command, and as the help for a command kHelp
// lacks.
constexpr const char* kUsage = R"(vestra-server: the Vestra school server

Commands:
  init       --data DIR [--no-tls-files]
  user add   NAME --data DIR [--role admin|clerk]
                                    (password from VESTRA_PASSWORD or standard input)
  user passwd NAME --data DIR       (same; signs the user out everywhere)
  user role  NAME admin|clerk --data DIR
  user list  --data DIR
  seed-demo  --data DIR [--students N] [--seed S]
  serve      --data DIR --listen HOST:PORT [--tls-cert F --tls-key F]
             [--insecure-http] [--port-file F] [--quiet]
  backup     --data DIR --to FILE [--time-limit SECONDS]
  settings   --data DIR [--school-year-start YYYY-MM-DD] [--max-amount N]

Run "vestra-server COMMAND --help" for the details of one command.
)";

// Keyed by the command word alone, so "user add --help" shows the entry for user.
const std::map<std::string, std::string> kHelp = {
    {"init", R"(vestra-server init --data DIR [--no-tls-files]

Creates DIR, the database DIR/vestra.db (or upgrades it) and, unless
--no-tls-files is given or DIR/tls/server.crt exists, a private certificate
authority DIR/tls/ca.crt with a server certificate DIR/tls/server.crt for
127.0.0.1, ::1 and localhost (keys with mode 600). Clients trust ca.crt.
)"},
    {"user", R"(vestra-server user add NAME --data DIR [--role admin|clerk]
vestra-server user passwd NAME --data DIR
vestra-server user role NAME admin|clerk --data DIR
vestra-server user list --data DIR

add adds an office account; passwd sets a new password for one (which
also signs it out on every device). The password is read from the
environment variable VESTRA_PASSWORD when set, otherwise from standard
input (one line; not echoed on a terminal). It is never taken from the
command line. At least 8 characters.

A clerk registers and edits students and records payments; an admin may
also change the settings and the lists, correct or void a payment, remove
a student and read the audit trail. Without --role the first account is
an admin and every later one a clerk. role changes the role (it counts
from the user's next request); list shows each account's name and role.
)"},
    {"seed-demo", R"(vestra-server seed-demo --data DIR [--students N] [--seed S]

Fills an initialised database with demo data: sections, six Damascus
transport sectors, N students (default 300) with fees, discounts, payments
over the last twelve months and a few photos. The same seed gives the same
data. Refuses a database that already holds students.
)"},
    {"serve", R"(vestra-server serve --data DIR --listen HOST:PORT [options]

Serves the API. With no certificate options it uses DIR/tls/server.crt and
DIR/tls/server.key made by init.
  --tls-cert F --tls-key F   certificate chain and private key (PEM)
  --insecure-http            plain HTTP; only allowed on a loopback address
  --port-file F              write the port to F once listening (useful
                             with port 0, which picks a free port)
  --quiet                    no line per request on standard error
Prints "vestra-server listening on URL" on standard output when ready.
Stops cleanly on SIGINT or SIGTERM.
)"},
    {"backup", R"(vestra-server backup --data DIR --to FILE [--time-limit SECONDS]

Copies the database to FILE, safe while the server runs: the copy is one
snapshot of the database as it was when the backup started (payments that
arrive meanwhile are in the next backup). FILE appears only when the copy
is complete and on disk. Gives up with a message, writing nothing, after
--time-limit seconds (default 600). Photos live in DIR/photos; copy that
folder as well.
)"},
    {"settings", R"(vestra-server settings --data DIR [--school-year-start YYYY-MM-DD] [--max-amount N]

Shows the school settings; with --school-year-start sets the first day of
the school year used by the late-payer rule; with --max-amount the largest
amount in pounds (fees, a payment) the server accepts (default 100000000).
)"},
};

// The arguments after the command word: words without a leading "--", options with a value, and
// bare flags.
struct Options {
    std::vector<std::string> positional;
    std::map<std::string, std::string> values;
    std::map<std::string, bool> flags;

    std::optional<std::string> value(const std::string& name) const
    {
        auto it = values.find(name);
        return it == values.end() ? std::nullopt : std::optional(it->second);
    }
    // Only presence matters; every stored flag is true.
    bool flag(const std::string& name) const { return flags.contains(name); }
};

// Options that take no value; any other word starting with "--" consumes the next argument as its
// value, and "-h" is stored as "--help".
const std::vector<std::string> kFlagNames = {"--help", "--insecure-http", "--quiet", "--no-tls-files"};

// Example: from "add ann --data /d --quiet" it gives positional [add, ann], values {--data: /d}
// and flags {--quiet}. The word after a valued option is taken whatever it is, so "--to --quiet"
// sets --to to "--quiet". A repeated option keeps its last value.
Options parseOptions(const std::vector<std::string>& args, std::size_t from)
{
    Options out;
    for (std::size_t i = from; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-h" || std::find(kFlagNames.begin(), kFlagNames.end(), arg) != kFlagNames.end()) {
            out.flags[arg == "-h" ? "--help" : arg] = true;
        } else if (arg.starts_with("--")) {
            // A valued option as the last argument has nothing to take.
            if (i + 1 >= args.size())
                throw std::invalid_argument(arg + " needs a value");
            out.values[arg] = args[++i];
        } else {
            out.positional.push_back(arg);
        }
    }
    return out;
}

// Every command needs --data; there is no default folder.
fs::path requireData(const Options& options)
{
    auto data = options.value("--data");
    if (!data)
        throw std::invalid_argument("--data DIR is required");
    return fs::path(*data);
}

// Checked before any Connection is opened, so a mistyped folder gets this message.
void requireDatabase(const fs::path& dataDir)
{
    if (!fs::exists(databaseFile(dataDir)))
        throw std::invalid_argument("no database in " + dataDir.string() + "; run \"vestra-server init\" first");
}

// Can be run again: migrate upgrades an existing database, and TLS files are made only while the
// server certificate is missing.
int init(const Options& options)
{
    fs::path dataDir = requireData(options);
    // A folder made here is private to the server's account; an existing
    // one keeps the permissions its owner gave it.
    if (!fs::exists(dataDir)) {
        fs::create_directories(dataDir);
        fs::permissions(dataDir, fs::perms::owner_all, fs::perm_options::replace);
    }
    {
        Connection db(databaseFile(dataDir));
        migrate(db);
    }
    std::cout << "database ready: " << databaseFile(dataDir).string() << '\n';
    TlsFiles tls = defaultTlsFiles(dataDir);
    // Only server.crt is looked at: when it exists nothing is generated, whatever other TLS files
    // are missing.
    if (!options.flag("--no-tls-files") && !fs::exists(tls.serverCert)) {
        generateTlsFiles(tls);
        std::cout << "private CA: " << tls.caCert.string() << "\nserver certificate: " << tls.serverCert.string()
                  << " (127.0.0.1, ::1, localhost)\n";
    }
    return 0;
}

// The environment first, then one line of standard input.
std::string readPassword()
{
    // A VESTRA_PASSWORD that is set but empty is ignored and input is read instead.
    if (const char* env = std::getenv("VESTRA_PASSWORD"); env && *env)
        return env;
    // Echo is switched off only on a terminal; piped input gets no prompt and is read as it is.
    bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        std::cerr << "Password: " << std::flush;
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        // The saved settings are restored after the line is read, and the newline the user typed,
        // unechoed, is written to standard error.
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string password;
    std::getline(std::cin, password);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::cerr << '\n';
    }
    // Strips the carriage return of a CRLF line, so "secret\r" becomes "secret"; an empty line or
    // end of input gives an empty password.
    if (!password.empty() && password.back() == '\r')
        password.pop_back();
    return password;
}

// Turns a bad role word into a usage error with exit code 2.
Role requireRole(const std::string& text)
{
    auto role = parseRole(text);
    if (!role)
        throw std::invalid_argument("the role must be admin or clerk");
    return *role;
}

// Every account with its role; never a password or its hash.
void listUsers(Connection& db)
{
    for (const auto& account : UserRepository(db).list())
        std::cout << account.username << '\t' << roleName(account.role) << '\n';
}

// The first positional word picks the action, and the word count must fit it exactly before
// anything is opened or asked.
int user(const Options& options)
{
    const auto& words = options.positional;
    const std::string action = words.empty() ? "" : words[0];
    // For example "user role ann admin" has three words and passes, while "user add" with no name
    // has one and is refused.
    bool known = (action == "list" && words.size() == 1) || (action == "role" && words.size() == 3) ||
                 ((action == "add" || action == "passwd") && words.size() == 2);
    if (!known)
        throw std::invalid_argument("use \"user add NAME\", \"user passwd NAME\", \"user role NAME ROLE\" or "
                                    "\"user list\", with --data DIR");
    fs::path dataDir = requireData(options);
    requireDatabase(dataDir);
    // Checked before the password is asked for.
    std::optional<Role> role;
    if (auto given = options.value("--role"))
        role = requireRole(*given);
    // The role word overrides any --role given with it.
    if (action == "role")
        role = requireRole(words[2]);
    Connection db(databaseFile(dataDir));
    migrate(db);
    // One timestamp for the change this command makes.
    std::string now = isoTimestamp(std::chrono::system_clock::now());
    if (action == "list") {
        listUsers(db);
        return 0;
    }
    const std::string& name = words[1];
    if (action == "role") {
        // setUserRole reports false when no account has that name, as setUserPassword does below.
        if (!setUserRole(db, name, *role, now))
            throw std::invalid_argument("no user " + name);
        std::cout << "role changed: " << name << " is " << roleName(*role) << '\n';
        return 0;
    }
    // Asked only for add and passwd, after every other argument check.
    std::string password = readPassword();
    if (action == "add") {
        addUser(db, name, password, now, role);
        // Reads the account back so the printed role is the one it got, also when --role was not
        // given.
        std::cout << "user added: " << name << " (" << roleName(UserRepository(db).find(name)->role) << ")\n";
    } else {
        if (!setUserPassword(db, name, password, now))
            throw std::invalid_argument("no user " + name);
        std::cout << "password changed: " << name << '\n';
    }
    return 0;
}

// Defaults are 300 students and seed 2026, so runs without --seed produce the same data.
int seedDemo(const Options& options)
{
    fs::path dataDir = requireData(options);
    requireDatabase(dataDir);
    int students = 300;
    if (auto n = options.value("--students")) {
        auto v = parseInteger(*n);
        // The upper bound keeps the cast to int exact.
        if (!v || *v < 0 || *v > 1'000'000)
            throw std::invalid_argument("--students must be a number from 0 to 1000000");
        students = static_cast<int>(*v);
    }
    std::uint64_t seed = 2026;
    if (auto s = options.value("--seed")) {
        auto v = parseInteger(*s);
        if (!v || *v < 0)
            throw std::invalid_argument("--seed must be a non-negative number");
        // Any non-negative value already checked fits the unsigned 64-bit seed.
        seed = static_cast<std::uint64_t>(*v);
    }
    Connection db(databaseFile(dataDir));
    migrate(db);
    DemoSeeder seeder(db, dataDir / "photos", seed, std::chrono::system_clock::now());
    auto summary = seeder.run(students);
    std::cout << "demo data: " << summary.students << " students, " << summary.payments << " payments, "
              << summary.photos << " photos\n";
    return 0;
}

// The host is held without IPv6 brackets; port 0 lets bind pick a free port.
struct Listen {
    std::string host;
    int port = 0;
};

Listen parseListen(const std::string& text)
{
    // The last colon splits host from port, so IPv6 hosts keep their own colons. "[::1]:8443"
    // gives host "::1" and port 8443, while ":8443" (colon at 0) is refused.
    auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0)
        throw std::invalid_argument("--listen must be HOST:PORT");
    Listen out;
    out.host = text.substr(0, colon);
    // Brackets are removed only when something lies between them.
    if (out.host.size() > 2 && out.host.front() == '[' && out.host.back() == ']')
        out.host = out.host.substr(1, out.host.size() - 2);
    auto port = parseInteger(text.substr(colon + 1));
    if (!port || *port < 0 || *port > 65535)
        throw std::invalid_argument("--listen has an invalid port");
    out.port = static_cast<int>(*port);
    return out;
}

// A check of the written text only; a host name other than localhost does not count, whatever
// address it resolves to.
bool isLoopback(const std::string& host)
{
    return host == "localhost" || host == "::1" || host.starts_with("127.");
}

// Startup order: argument checks, migration and request-key pruning, signal and descriptor setup,
// bind, the ready line, then serving until a signal.
int serve(const Options& options)
{
    fs::path dataDir = requireData(options);
    requireDatabase(dataDir);
    Listen listen = parseListen(options.value("--listen").value_or("127.0.0.1:8443"));
    bool insecure = options.flag("--insecure-http");
    if (insecure && !isLoopback(listen.host))
        throw std::invalid_argument("--insecure-http is only allowed on a loopback address");
    // Empty means plain HTTP; a certificate or key not given falls back to the files init made.
    std::optional<TlsConfig> tls;
    if (!insecure) {
        TlsFiles defaults = defaultTlsFiles(dataDir);
        tls = TlsConfig{options.value("--tls-cert").value_or(defaults.serverCert.string()),
                        options.value("--tls-key").value_or(defaults.serverKey.string())};
        // Only existence is checked here.
        if (!fs::exists(tls->certFile) || !fs::exists(tls->keyFile))
            throw std::invalid_argument("no TLS certificate: run init, or pass --tls-cert and --tls-key");
    }
    {
        // This connection closes at the brace, before AppContext is built on the same folder.
        Connection db(databaseFile(dataDir));
        migrate(db);
        // Payment request keys answer a client's retries; past their days
        // they only take room. Removed at each start, a range of an index.
        pruneRequestKeys(db, isoTimestamp(std::chrono::system_clock::now()));
    }

    // Signals go to one waiting thread, which stops the server cleanly.
    sigset_t signals;
    // Blocked before any thread starts, so every thread inherits the mask and the signals stay
    // pending for sigwait instead of ending the process.
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // A write to a connection the client has closed then returns an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    // A connection costs a descriptor and nothing more: allow as many as
    // the system lets this process have.
    if (rlimit files{}; getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    AppContext app(dataDir);
    auto server = makeServer(app, tls, !options.flag("--quiet"));
    // Returns the bound port, which is the real one when 0 was asked for.
    int port = server->bind(listen.host, listen.port);

    if (auto portFile = options.value("--port-file")) {
        // Written under a temporary name and renamed, so a process polling F never reads a partial
        // number.
        std::ofstream out(*portFile + ".part");
        out << port << '\n';
        out.close();
        fs::rename(*portFile + ".part", *portFile);
    }
    // IPv6 literals are bracketed again for the URL: ::1 is shown as [::1].
    std::string shownHost = listen.host.find(':') != std::string::npos ? "[" + listen.host + "]" : listen.host;
    // std::endl flushes, so a parent reading through a pipe sees the line at once.
    std::cout << "vestra-server listening on " << (tls ? "https://" : "http://") << shownHost << ':' << port
              << std::endl;

    // Captures by reference, so it must be joined before server and signals go out of scope.
    std::thread stopper([&] {
        int received = 0;
        sigwait(&signals, &received);
        std::cerr << "🛑 [SERVER] stopping\n";
        server->stop();
    });
    server->start();
    server->wait();
    // The server may be done before stop() has returned (its threads end
    // once the listener is closed): wait for the stopper before the server
    // is destroyed. Should the server have ended by itself, the stopper is
    // still waiting for a signal; send it one.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    return 0;
}

// Only argument checks here; the copy and its cleanup are in backupDatabase.
int backup(const Options& options)
{
    fs::path dataDir = requireData(options);
    requireDatabase(dataDir);
    auto target = options.value("--to");
    if (!target)
        throw std::invalid_argument("--to FILE is required");
    long limitSeconds = 600;
    if (auto limit = options.value("--time-limit")) {
        auto v = parseInteger(*limit);
        // From 1 second to one day, default 600 seconds.
        if (!v || *v < 1 || *v > 86'400)
            throw std::invalid_argument("--time-limit must be a number of seconds from 1 to 86400");
        limitSeconds = static_cast<long>(*v);
    }
    backupDatabase(databaseFile(dataDir), *target, std::chrono::seconds(limitSeconds));
    std::cout << "backup written: " << *target << '\n';
    return 0;
}

// Applies any changes given, then prints the current values; with no options it only shows them.
int settings(const Options& options)
{
    fs::path dataDir = requireData(options);
    requireDatabase(dataDir);
    Connection db(databaseFile(dataDir));
    migrate(db);
    // Loaded first so a new school-year start is saved with the rule's other fields unchanged.
    LateRule rule = loadLateRule(db);
    if (auto start = options.value("--school-year-start")) {
        auto date = normalizeDate(*start);
        if (!date)
            throw std::invalid_argument("--school-year-start must be a date YYYY-MM-DD");
        rule.schoolYearStart = *date;
        saveLateRule(db, rule);
    }
    if (auto max = options.value("--max-amount")) {
        auto pounds = parseInteger(*max);
        if (!pounds || *pounds < 1 || *pounds > 1'000'000'000'000LL)
            throw std::invalid_argument("--max-amount must be a whole number of pounds above 0");
        // Stored in hundredths: 5000 pounds becomes 500000, and the bound of 10^12 pounds keeps
        // the product within 64 bits.
        saveMaxAmount(db, *pounds * 100);
    }
    // Amounts are shown in whole pounds, dividing the stored hundredths by 100 and dropping any
    // remainder; max_amount is read back after any save.
    std::cout << "school_year_start    " << rule.schoolYearStart << "\nlate_days_threshold  " << rule.daysThreshold
              << "\nlate_max_paid_amount " << rule.maxPaid / 100 << "\nmax_amount           " << loadMaxAmount(db) / 100
              << '\n';
    return 0;
}

} // namespace

// args[0] is the program name and args[1] the command; the rest goes to parseOptions.
int runCommand(const std::vector<std::string>& args)
{
    // No command prints usage and exits 2; an explicit help request prints it and exits 0.
    if (args.size() < 2 || args[1] == "--help" || args[1] == "-h" || args[1] == "help") {
        std::cout << kUsage;
        return args.size() < 2 ? 2 : 0;
    }
    const std::string& command = args[1];
    try {
        Options options = parseOptions(args, 2);
        // --help anywhere after the command shows help instead of running it, whatever other
        // options are given.
        if (options.flag("--help")) {
            auto it = kHelp.find(command);
            std::cout << (it != kHelp.end() ? it->second : kUsage);
            return it != kHelp.end() ? 0 : 2;
        }
        // Each command returns 0 on success; failures arrive as the exceptions caught below.
        if (command == "init")
            return init(options);
        if (command == "user")
            return user(options);
        if (command == "seed-demo")
            return seedDemo(options);
        if (command == "serve")
            return serve(options);
        if (command == "backup")
            return backup(options);
        if (command == "settings")
            return settings(options);
        std::cerr << "vestra-server: unknown command \"" << command << "\"\n" << kUsage;
        return 2;
    } catch (const std::invalid_argument& error) {
        std::cerr << "vestra-server " << command << ": " << error.what() << '\n';
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "vestra-server " << command << ": " << error.what() << '\n';
        return 1;
    }
}

} // namespace vestra
