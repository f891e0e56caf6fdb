#pragma once

#include <filesystem>

class Database;
struct AdminCommand;

// Runs `lanxi-server admin …`; returns the exit status after one line on stdout or stderr.
int runAdminCommand(Database& database, const AdminCommand& command);

// Runs `lanxi-server import indices FILE`: checks the whole file, then replaces the index universe
// with it in one transaction. A bad file changes nothing and gets one line naming the entry and
// field. Returns the exit status.
int runIndexImport(Database& database, const std::filesystem::path& file);

// Under --dev: loads the demo index universe (beside the executable, or in share/lanxi-server of
// an installed one) into a database that has no indices yet.
void seedDevIndices(Database& database);
