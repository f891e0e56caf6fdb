#pragma once

class Database;
struct AdminCommand;

// Runs `lanxi-server admin …`; returns the exit status after one line on stdout or stderr.
int runAdminCommand(Database& database, const AdminCommand& command);
