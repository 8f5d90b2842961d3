#include "ui/account_fixture.h"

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

void reset(TestServer &server) {
    AppFixture::initTest();
    server.clearFaults();
    server.clearRequests();
}

QString text(const TestServer::Json &object, const char *key) {
    return json::textOf(object.at(key));
}

} // namespace AccountFixture
