// Publishing to MQTT on the CONNECTION panel: where its controls sit, their captions, the
// settings they hand the publisher and remember, the broker dialog, and why settings are refused.
// No unit is identified here, so nothing connects: the broker itself is the publisher's
// end-to-end test's.

#include "app/publish_dialog.h"
#include "publish/mqtt_publisher.h"
#include "publish/publish_texts.h"
#include "support/form1_fixture.h"

#include <QLineEdit>
#include <QPushButton>

namespace pv {
namespace {

using namespace test;

class PublishPanelTest : public Form1Test
{
protected:
    PublishPanelTest() { publisher = &ownPublisher; }
    // The window ends before its publisher, as in main().
    ~PublishPanelTest() override { form.reset(); }

    // Types the address and ticks (or clears) the box, as the technician does.
    void Publish(const QString &url, bool on = true)
    {
        ui().TextBroker->setText(url);
        emit ui().TextBroker->editingFinished();
        if (ui().CheckPublish->isChecked() != on)
            ui().CheckPublish->click();
    }
    QString Status() { return ui().LabelPublish->text(); }

    MqttPublisher ownPublisher{session};
};

TEST_F(PublishPanelTest, SitsInFreeSpaceOfTheConnectionPanelOffAndInTheLanguage)
{
    ASSERT_TRUE(Start());
    const QRect viewport(0, 0, ui().Picture4->width(), ui().Picture4->height());
    for (QWidget *w : std::initializer_list<QWidget *>{ui().CheckPublish, ui().TextBroker,
                                                       ui().CommandBroker, ui().LabelPublish}) {
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_EQ(w->parentWidget(), ui().Picture4);
        EXPECT_TRUE(viewport.contains(w->geometry()));
        for (const QWidget *other :
             ui().Picture4->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            EXPECT_TRUE(other == w || !other->isVisibleTo(form.get())
                        || !other->geometry().intersects(w->geometry()))
                << other->objectName().toStdString();
        }
        EXPECT_TRUE(Shown(w));
        Press(MenuConfigurations);
        EXPECT_FALSE(Shown(w));
        Press(MenuConnection);
        EXPECT_TRUE(Shown(w));
    }
    // It watches the exchanges rather than starts one: the lock leaves it alone.
    emit session.IntentsAllowed(false);
    EXPECT_TRUE(ui().CheckPublish->isEnabled());
    EXPECT_TRUE(ui().TextBroker->isEnabled());
    EXPECT_FALSE(ui().CheckPublish->isChecked());
    EXPECT_EQ(Status(), QString());
    EXPECT_EQ(ownPublisher.Status().phase, PublishPhase::Off);
    EXPECT_EQ(ui().CheckPublish->text(), Text(publishtext::Publish));
    EXPECT_EQ(ui().CommandBroker->text(), Text(publishtext::BrokerButton));
    form->LanguagePicked(2);
    EXPECT_EQ(ui().CheckPublish->text(), QStringLiteral("L3-380"));
}

TEST_F(PublishPanelTest, WithoutAPublisherTheOptionIsDisabled)
{
    publisher = nullptr;
    ASSERT_TRUE(Start());
    EXPECT_FALSE(ui().CheckPublish->isEnabled());
    EXPECT_FALSE(ui().CommandBroker->isEnabled());
}

TEST_F(PublishPanelTest, TheTickedBoxWaitsForTheIdentityAndIsRememberedForTheNextStart)
{
    ASSERT_TRUE(Start());
    Publish(QStringLiteral("mqtt://127.0.0.1:1"));
    EXPECT_EQ(ownPublisher.Status().phase, PublishPhase::WaitingForIdentity);
    EXPECT_EQ(Status(), Text(publishtext::WaitingForIdentity));
    EXPECT_EQ(ui().LabelPublish->toolTip(), Status());

    form.reset();
    ownPublisher.Configure(nullptr);
    ASSERT_TRUE(Start());
    EXPECT_TRUE(ui().CheckPublish->isChecked());
    EXPECT_EQ(ui().TextBroker->text(), QStringLiteral("mqtt://127.0.0.1:1"));
    EXPECT_EQ(ownPublisher.Status().phase, PublishPhase::WaitingForIdentity);

    ui().CheckPublish->click();
    EXPECT_EQ(ownPublisher.Status().phase, PublishPhase::Off);
    EXPECT_EQ(Status(), QString());
    EXPECT_FALSE(ReadPublishSettingsFile(program).enabled);
}

TEST_F(PublishPanelTest, RefusedSettingsSayWhy)
{
    ASSERT_TRUE(Start());
    const std::pair<const char *, int> rows[] = {
        {"ws://host", publishtext::OtherScheme},
        {"mqtt://host:99999", publishtext::Malformed},
        {"mqtt://tech:secret@host", publishtext::PasswordInAddress},
        {"mqtts://host", publishtext::NoCaFile},
    };
    for (const auto &[url, text] : rows) {
        Publish(QString::fromUtf8(url));
        EXPECT_EQ(ownPublisher.Status().phase, PublishPhase::Refused) << url;
        EXPECT_EQ(Status(), Text(text)) << url;
    }
}

TEST_F(PublishPanelTest, TheBrokerDialogChoosesThePasswordFileAndThePrefix)
{
    ASSERT_TRUE(Start());
    Publish(QStringLiteral("mqtt://127.0.0.1:1"));
    const std::filesystem::path password = program / "password";
    std::ofstream(password) << "s3cret\n";
    around.files.push_back(password);
    around.whileOpen = [](QDialog &dialog) {
        ASSERT_NE(dynamic_cast<PublishDialog *>(&dialog), nullptr);
        dialog.findChild<QPushButton *>("ChoosePasswordFile")->click();
        dialog.findChild<QLineEdit *>("TextTopicPrefix")->setText("site/roof");
        dialog.accept();
    };
    ui().CommandBroker->click();
    const PublishSettings kept = ReadPublishSettingsFile(program);
    EXPECT_EQ(kept.passwordFile, password);
    EXPECT_EQ(kept.topicPrefix, "site/roof");
    // The address names no user to go with the password.
    EXPECT_EQ(Status(), Text(publishtext::PasswordWithoutUser));

    // Cancel keeps what was there.
    around.whileOpen = [](QDialog &dialog) {
        dialog.findChild<QLineEdit *>("TextTopicPrefix")->setText("elsewhere");
        dialog.reject();
    };
    ui().CommandBroker->click();
    EXPECT_EQ(ReadPublishSettingsFile(program).topicPrefix, "site/roof");
}

} // namespace
} // namespace pv
