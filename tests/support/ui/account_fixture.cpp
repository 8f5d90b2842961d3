/*
 * Gives account tests a server, a fixed device identity and signed-in users. startProcess() comes
 * first, because the other functions work on the server it returns; the caller owns that server
 * and passes it back by reference. signIn() takes its token from that server and stores it through
 * AuthHelper, so later requests carry a token the server issued.
 */
#include "ui/account_fixture.h"

#include "core/cache/auth_helper.h"
#include "core/json/json.h"
#include "core/services/device_service.h"
#include "core/test_environment.h"
#include "core/widgets/overlay_host.h"
#include "ui/app_fixture.h"

namespace AccountFixture {

namespace {
class FixedDevice : public DeviceInfoFacility {
public:
    FixedDevice(QString machineId, QString computerName)
        : m_machineId(std::move(machineId))
        , m_computerName(std::move(computerName)) {}
    QString machineId() override { return m_machineId; }
    QString computerName() override { return m_computerName; }

private:
    QString m_machineId;
    QString m_computerName;
};
} // namespace

std::unique_ptr<TestServer> startProcess(const QString &machineId, const QString &computerName) {
    AppFixture::initProcess();
    DeviceService::setFacility(std::make_shared<FixedDevice>(machineId, computerName));
    return std::make_unique<TestServer>();
}

// The request log is cleared last, so anything that reached the server during the earlier steps is
// dropped too.
void reset(TestServer &server) {
    AppFixture::initTest();
    server.clearFaults();
    server.clearRequests();
}

QString text(const TestServer::Json &object, const char *key) {
    return json::textOf(object.at(key));
}

void signIn(TestServer &server, const QString &id, const QString &phone, const QString &password,
            const QString &name, const QString &role) {
    AuthHelper::SignIn user;
    user.id = id;
    user.name = name;
    user.phone = phone;
    user.role = role;
    user.token = QString::fromLatin1(server.signIn(phone, password));
    // Blocks until the login coroutine has ended, so a page opened next finds the user stored.
    QCoro::waitFor(AuthHelper::login(user));
}

void signInDemoStudent(TestServer &server) {
    signIn(server, QStringLiteral("demo-student"), QString::fromLatin1(TestServer::studentPhone),
           QString::fromLatin1(TestServer::studentPassword), QStringLiteral("طالب تجريبي"));
}

} // namespace AccountFixture
