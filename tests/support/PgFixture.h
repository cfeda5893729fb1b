#pragma once
// The PostgreSQL database of a test process. KX_PG_DSN names a server (scripts/pg-start's
// private one) on which this code keeps one template database per set of scripts from
// tests/fixtures/pg (named by the scripts' hash, built under an advisory lock since ctest runs
// test processes side by side); each process works in its own copy (CREATE DATABASE ...
// TEMPLATE), dropped when the process ends. A failing script stops the build with the script's
// file name and the server's message.

#include <QMap>
#include <QString>
#include <gtest/gtest.h>

namespace PgFixture {

// KX_PG_DSN; empty when the environment does not name a server.
QString ServerDsn();
// Whether a run without a server must fail instead of skipping (CI=true).
bool ServerRequired();
// The copy of the template for this process, made on first use; raises std::runtime_error
// with the reason when it cannot be made.
QString DatabaseName();
// Drops this process's copy, so that the next use makes a new one from the template: for
// tests that run one after another in the same process.
void FreshDatabase();
// The connection parameters of that copy: "Server", "Port", "Database", "User_Name",
// "Password" (as the SQL connection names them).
QMap<QString, QString> ConnectionParams();
// A libpq connection string for it.
QString DatabaseDsn();

} // namespace PgFixture

// Skips the test when no server is named, except in CI, where that is a failure.
#define KX_REQUIRE_PG()                                                                            \
    do {                                                                                           \
        if (PgFixture::ServerDsn().isEmpty()) {                                                    \
            if (PgFixture::ServerRequired())                                                       \
                FAIL() << "KX_PG_DSN is not set: CI needs the PostgreSQL server";                  \
            GTEST_SKIP() << "KX_PG_DSN is not set (source scripts/pg-start)";                      \
        }                                                                                          \
    } while (false)
