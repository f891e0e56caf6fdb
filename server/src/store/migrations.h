#pragma once

class Database;

// Brings the schema up to date: applies, in order and in one transaction, every numbered
// migration the database has not seen yet. Safe to run from several server instances at once on
// PostgreSQL (an advisory lock serialises them) and on SQLite (the write lock does).
void migrate(Database& database);
