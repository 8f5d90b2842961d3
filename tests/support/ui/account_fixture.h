#pragma once

#include "core/test_control.h"

#include <QString>

#include <memory>

// What the account page tests share: one stand-in server for the process, a fixed machine
// identity, and a clean slate before every test.
namespace AccountFixture {

// Prepares the application (see AppFixture::initProcess), turns overlay animations off, gives
// this machine the identity `machineId` / `computerName`, and starts the stand-in server.
std::unique_ptr<TestServer> startProcess(const QString &machineId, const QString &computerName);

// Before each test: AppFixture::initTest() (nothing stored, every test hook put back), no faults,
// an empty request log.
void reset(TestServer &server);

// Signs a member in as the sign-in page would leave it (the server's token, the stored user).
void signIn(TestServer &server, const QString &id, const QString &phone, const QString &password,
            const QString &name, const QString &role = QStringLiteral("طالب"));
// The demo student of the demo seed (enrolled in courses 1 and 3).
void signInDemoStudent(TestServer &server);

// A text member of a JSON object.
QString text(const TestServer::Json &object, const char *key);

} // namespace AccountFixture
