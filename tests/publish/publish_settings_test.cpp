// The broker's address as written, the checks of the settings before anything connects, and the
// settings file's text: one row per rule.

#include "publish/publish_settings.h"

#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace pv {
namespace {

namespace fs = std::filesystem;

struct AddressRow
{
    const char *name;
    const char *text;
    AddressVerdict verdict;
    BrokerAddress address;
};

class BrokerAddressTest : public ::testing::TestWithParam<AddressRow>
{
};

TEST_P(BrokerAddressTest, Reads)
{
    const AddressRow &row = GetParam();
    const AddressReading reading = ReadBrokerAddress(row.text);
    EXPECT_EQ(reading.verdict, row.verdict);
    if (row.verdict == AddressVerdict::Accepted) {
        EXPECT_EQ(reading.address, row.address);
    }
}

constexpr auto Ok = AddressVerdict::Accepted;
constexpr auto Scheme = AddressVerdict::OtherScheme;
constexpr auto Bad = AddressVerdict::Malformed;
constexpr auto Password = AddressVerdict::PasswordInAddress;

INSTANTIATE_TEST_SUITE_P(
    Rows, BrokerAddressTest,
    ::testing::Values(
        AddressRow{"PlainWithPort", "mqtt://broker.lan:1884", Ok, {false, "broker.lan", 1884, ""}},
        AddressRow{"PlainDefaultPort", "mqtt://10.0.0.5", Ok, {false, "10.0.0.5", 1883, ""}},
        AddressRow{"TlsDefaultPort", "mqtts://broker.lan", Ok, {true, "broker.lan", 8883, ""}},
        AddressRow{
            "TlsWithUser", "mqtts://tech@broker.lan:8884/", Ok, {true, "broker.lan", 8884, "tech"}},
        AddressRow{"SchemeInCapitals", " MQTT://host ", Ok, {false, "host", 1883, ""}},
        AddressRow{"Ipv6", "mqtt://[::1]:1890", Ok, {false, "::1", 1890, ""}},
        AddressRow{"Ipv6DefaultPort", "mqtt://[fe80::2]", Ok, {false, "fe80::2", 1883, ""}},
        AddressRow{"WebSocket", "ws://host:9001", Scheme, {}},
        AddressRow{"Tcp", "tcp://host:1883", Scheme, {}},
        AddressRow{"Http", "http://host", Scheme, {}},
        AddressRow{"NoScheme", "host:1883", Scheme, {}}, AddressRow{"Empty", "", Scheme, {}},
        AddressRow{"PasswordInAddress", "mqtt://tech:secret@host", Password, {}},
        AddressRow{"NoHost", "mqtt://:1883", Bad, {}},
        AddressRow{"NothingAfterScheme", "mqtts://", Bad, {}},
        AddressRow{"EmptyPort", "mqtt://host:", Bad, {}},
        AddressRow{"PortZero", "mqtt://host:0", Bad, {}},
        AddressRow{"PortTooLarge", "mqtt://host:65536", Bad, {}},
        AddressRow{"PortNotANumber", "mqtt://host:18a3", Bad, {}},
        AddressRow{"Path", "mqtt://host/topic", Bad, {}},
        AddressRow{"BlankInHost", "mqtt://my host", Bad, {}},
        AddressRow{"EmptyUser", "mqtt://@host", Bad, {}},
        AddressRow{"UnclosedIpv6", "mqtt://[::1:1883", Bad, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// A folder of its own with a password file and a certificate authority file in it.
class PublishSetupTest : public ::testing::Test
{
protected:
    PublishSetupTest()
    {
        folder
            = fs::temp_directory_path()
              / ("pv-publish-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed())
                 + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
        std::ofstream(folder / "password") << "s3cret\r\nignored\n";
        std::ofstream(folder / "ca.pem") << "-----BEGIN CERTIFICATE-----\n";
    }
    ~PublishSetupTest() override { fs::remove_all(folder); }

    fs::path folder;
};

TEST_F(PublishSetupTest, ChecksEachRule)
{
    struct Row
    {
        const char *name;
        const char *url;
        const char *passwordFile; // in the folder; "" none
        const char *caFile;
        const char *topicPrefix;
        SetupVerdict verdict;
    };
    const Row rows[] = {
        {"plain", "mqtt://host", "", "", "", SetupVerdict::Accepted},
        {"user and password", "mqtt://tech@host", "password", "", "", SetupVerdict::Accepted},
        {"tls", "mqtts://host", "", "ca.pem", "", SetupVerdict::Accepted},
        {"own prefix", "mqtt://host", "", "", "site/roof/", SetupVerdict::Accepted},
        {"other scheme", "ws://host", "", "", "", SetupVerdict::OtherScheme},
        {"malformed", "mqtt://", "", "", "", SetupVerdict::Malformed},
        {"password in address", "mqtt://a:b@host", "", "", "", SetupVerdict::PasswordInAddress},
        {"tls without ca", "mqtts://host", "", "", "", SetupVerdict::NoCaFile},
        {"tls with missing ca", "mqtts://host", "", "missing.pem", "", SetupVerdict::NoCaFile},
        {"password file missing", "mqtt://tech@host", "missing", "", "",
         SetupVerdict::PasswordUnreadable},
        {"password without user", "mqtt://host", "password", "", "",
         SetupVerdict::PasswordWithoutUser},
        {"wildcard prefix", "mqtt://host", "", "", "site/+/x", SetupVerdict::BadTopicPrefix},
        {"system prefix", "mqtt://host", "", "", "$SYS/x", SetupVerdict::BadTopicPrefix},
        {"empty level", "mqtt://host", "", "", "site//x", SetupVerdict::BadTopicPrefix},
    };
    for (const Row &row : rows) {
        PublishSettings settings;
        settings.url = row.url;
        if (*row.passwordFile != '\0')
            settings.passwordFile = folder / row.passwordFile;
        if (*row.caFile != '\0')
            settings.caFile = folder / row.caFile;
        settings.topicPrefix = row.topicPrefix;
        EXPECT_EQ(CheckPublishSettings(settings).verdict, row.verdict) << row.name;
    }
}

TEST_F(PublishSetupTest, ThePasswordIsTheFilesFirstLineAndPrefixesLoseTrailingSlashes)
{
    PublishSettings settings;
    settings.url = "mqtt://tech@host";
    settings.passwordFile = folder / "password";
    settings.topicPrefix = "site/roof/";
    const PublishSetup setup = CheckPublishSettings(settings);
    EXPECT_EQ(setup.password, "s3cret");
    EXPECT_EQ(setup.topicPrefix, "site/roof");
    EXPECT_EQ(setup.discoveryPrefix, "homeassistant");
}

TEST_F(PublishSetupTest, APasswordFileTooLargeIsNoPasswordFile)
{
    std::ofstream(folder / "large") << std::string(MaxPasswordFileBytes + 1, 'x');
    PublishSettings settings;
    settings.url = "mqtt://tech@host";
    settings.passwordFile = folder / "large";
    EXPECT_EQ(CheckPublishSettings(settings).verdict, SetupVerdict::PasswordUnreadable);
}

TEST(PublishSettingsText, ReadsBackWhatItWrote)
{
    PublishSettings settings;
    settings.enabled = true;
    settings.url = "mqtts://tech@broker:8883";
    settings.passwordFile = PathFromUtf8("/home/tëch/pass word");
    settings.caFile = PathFromUtf8("/etc/ssl/ca.pem");
    settings.topicPrefix = "site/roof";
    settings.discoveryPrefix = "ha";
    EXPECT_EQ(ReadPublishSettingsText(PublishSettingsText(settings)), settings);
}

TEST(PublishSettingsText, PassesOverWhatItDoesNotKnow)
{
    const PublishSettings settings
        = ReadPublishSettingsText("publish=1\r\nnonsense\r\ncolour=blue\r\nurl=mqtt://h=1\r\n");
    EXPECT_TRUE(settings.enabled);
    EXPECT_EQ(settings.url, "mqtt://h=1");
    EXPECT_TRUE(settings.passwordFile.empty());
}

TEST_F(PublishSetupTest, TheSettingsFileKeepsTheSettingsAndALargeOneIsPassedOver)
{
    PublishSettings settings;
    settings.enabled = true;
    settings.url = "mqtt://host";
    ASSERT_TRUE(SavePublishSettingsFile(folder, settings));
    EXPECT_EQ(ReadPublishSettingsFile(folder), settings);
    std::ofstream(folder / PublishSettingsFile) << "publish=1\n"
                                                << std::string(MaxSettingsFileBytes, '#');
    EXPECT_EQ(ReadPublishSettingsFile(folder), PublishSettings{});
}

} // namespace
} // namespace pv
