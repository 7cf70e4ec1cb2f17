#pragma once

#include <QString>

// The command-line statements, for scripting an office's term:
//
//   vestra statements --server URL [--ca-cert F] [--user NAME] --stage ID --out DIR
//   vestra statement  --server URL [--ca-cert F] [--user NAME] --student ID|NAME --out FILE.pdf
//
// The user name comes from --user or VESTRA_USER (else it is asked for),
// the password from VESTRA_PASSWORD or the terminal without echo; neither
// is ever printed or logged. The session lives in memory only and is
// signed out at the end. Data comes from the server, never from the
// desktop's offline copy.

// The commands' usage lines, and their whole help (`vestra statement --help`).
QString statementCommandUsage();
QString statementCommandHelp();

// Whether the command line names one of the commands above.
bool isStatementCommand(int argc, char** argv);

// Runs it; the process exit code (0 done, 1 failed, 2 bad usage).
int runStatementCommand(int argc, char** argv);
