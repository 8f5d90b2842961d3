/*
 * Checks the site footer: which contact icons it shows, how it lays them out at different widths,
 * and what a click opens. A test registers a settings answer on the local server, puts a footer in
 * a plain holder widget and waits until its settings have arrived before looking at it. Clicks end
 * in a replaced link opener that records each address instead of launching a program. That record,
 * the canned answers and the app's test state are cleared before each test, so footers in one test
 * do not depend on those in another.
 */
#include "core/routes/route_names.h"
#include "core/services/settings_service.h"
#include "core/test_control.h"
#include "core/widgets/external_link.h"
#include "features/shell/widgets/custom_footer.h"
#include "ui/app_fixture.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using Json = TestServer::Json;

namespace {

// The order matters: it is compared as a list with the footer's icon keys, so a changed display
// order fails the tests too.
const QStringList kAllIcons{"youtube", "facebook", "whatsapp", "instagram", "email", "phone", "twitter"};

// A complete, valid answer that tests alter one key at a time. The phone number has spaces on
// purpose, since the footer has to remove them, and logo_url is a setting without an icon.
Json serverSettings() {
    return {{"youtube", "https://youtube.com/@t"}, {"facebook", "https://facebook.com/t"},
            {"whatsapp", "https://wa.me/9627"},    {"instagram", "https://instagram.com/t"},
            {"email", "help@t.example"},           {"phone", "+962 7 9000"},
            {"twitter", "https://x.com/t"},        {"logo_url", "/uploads/seed/logo.png"}};
}

} // namespace

class TestFooter : public QObject {
    Q_OBJECT
    std::unique_ptr<TestServer> m_server;
    // Addresses passed to the link opener, in click order.
    QList<QUrl> m_opened;

    // Sets the answer to the settings request. Call it before creating the footer, since the
    // footer asks for its settings itself.
    void answerSettings(int status, const Json &body) {
        TestServer::Fault fault;
        fault.path = QStringLiteral("/settings");
        fault.method = QStringLiteral("GET");
        fault.status = status;
        fault.body = body;
        m_server->addFault(fault);
    }

    // A footer `width` wide, once its settings have arrived.
    static CustomFooter *footerAt(QWidget &holder, int width) {
        // The holder is sized before the footer joins it, so the first layout already uses the
        // wanted width. The holder must have a layout by now, because holder.layout() is
        // dereferenced. The footer is the holder's child and is destroyed with it.
        holder.resize(width, 400);
        auto *footer = new CustomFooter(&holder);
        holder.layout()->addWidget(footer);
        holder.show();
        AppFixture::waitFor([footer] { return footer->hasSettings(); });
        return footer;
    }

private Q_SLOTS:
    void initTestCase() {
        AppFixture::initProcess();
        m_server = std::make_unique<TestServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        // Returning true tells the caller that the address was opened, so clicks follow the
        // success path without starting a browser, mail program or dialler.
        ExternalLink::setOpener([this](const QUrl &url) {
            m_opened.append(url);
            return true;
        });
    }

    // The opener captures this, so it is removed before the test object goes away.
    void cleanupTestCase() { ExternalLink::setOpener({}); }

    void init() {
        AppFixture::initTest();
        m_server->clearFaults();
        m_opened.clear();
    }

    // Each row names the change to the server's settings and whether the footer should use them or
    // fall back to the defaults.
    void iconsFromTheSettings_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("change"); // a JSON patch of the server's settings, or the whole body
        QTest::addColumn<QStringList>("icons");
        QTest::addColumn<bool>("defaults");
        QStringList noInstagram = kAllIcons;
        noInstagram.removeAll(QStringLiteral("instagram"));
        QTest::newRow("all seven") << 200 << QByteArray("{}") << kAllIcons << false;
        // A missing or empty address costs just its own icon; the other six stay and the defaults
        // are not used.
        QTest::newRow("instagram missing")
            << 200 << QByteArray(R"({"instagram": null})") << noInstagram << false;
        QTest::newRow("instagram empty") << 200 << QByteArray(R"({"instagram": ""})") << noInstagram << false;
        // One value of the wrong type rejects the whole answer, not just that icon, so all seven
        // icons come from the defaults.
        QTest::newRow("a number refuses the answer")
            << 200 << QByteArray(R"({"phone": 962790000})") << kAllIcons << true;
        QTest::newRow("not an object") << 200 << QByteArray("[1, 2]") << kAllIcons << true;
        QTest::newRow("server down") << 500 << QByteArray("{}") << kAllIcons << true;
    }

    void iconsFromTheSettings() {
        QFETCH(int, status);
        QFETCH(QByteArray, change);
        QFETCH(QStringList, icons);
        QFETCH(bool, defaults);
        const Json patch = Json::parse(change.toStdString());
        Json body = serverSettings();
        if (patch.is_object()) {
            // Applied like a one-level merge patch: null removes the key, any other value replaces
            // it, and an empty object changes nothing. A patch that is not an object, such as the
            // array row, becomes the whole body.
            for (auto it = patch.begin(); it != patch.end(); ++it) {
                if (it.value().is_null())
                    body.erase(it.key());
                else
                    body[it.key()] = it.value();
            }
        } else {
            body = patch;
        }
        answerSettings(status, body);

        QWidget holder;
        // Constructing the layout with the holder as parent installs it and hands over ownership,
        // so the pointer need not be kept.
        new QVBoxLayout(&holder);
        CustomFooter *footer = footerAt(holder, 1000);
        QCOMPARE(footer->iconKeys(), icons);
        const SiteSettings expected = defaults ? SettingsService::defaultSettings() : SiteSettings{};
        if (defaults) {
            QCOMPARE(footer->settings(), expected);
            QVERIFY(!SettingsService::cached().has_value()); // asked again next time
        } else {
            // Finding the server's twitter address here shows that its answer was used. The
            // expected value above matters only for the defaults rows.
            QCOMPARE(footer->settings().value(QStringLiteral("twitter")), QStringLiteral("https://x.com/t"));
        }
    }

    // A failed answer must not be remembered: the first footer shows the defaults, and a second
    // one in the same process asks again and shows the server's e-mail address.
    void serverRecoveredShowsItsSettingsOnTheNextFooter() {
        answerSettings(500, Json::object());
        QWidget first;
        new QVBoxLayout(&first);
        QCOMPARE(footerAt(first, 1000)->settings(), SettingsService::defaultSettings());
        // Drops the 500 answer before the good one is registered, so the second footer is not
        // given the old failure.
        m_server->clearFaults();
        answerSettings(200, serverSettings());
        QWidget second;
        new QVBoxLayout(&second);
        QCOMPARE(footerAt(second, 1000)->settings().value(QStringLiteral("email")),
                 QStringLiteral("help@t.example"));
    }

    // The two widths sit on either side of the limit: 699 is still the stacked column and 700 is
    // already the row.
    void narrowBelow700_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("narrow");
        QTest::newRow("699") << 699 << true;
        QTest::newRow("700") << 700 << false;
    }

    void narrowBelow700() {
        QFETCH(int, width);
        QFETCH(bool, narrow);
        answerSettings(200, serverSettings());
        QWidget holder;
        auto *layout = new QVBoxLayout(&holder);
        // Without margins the footer is exactly as wide as the holder. The layout's default
        // margins would make it narrower, and the 700 row would then test a width below the limit.
        layout->setContentsMargins(0, 0, 0, 0);
        CustomFooter *footer = footerAt(holder, width);
        // The layout may settle only after events are processed, so the width is polled before the
        // mode is compared.
        QTRY_COMPARE_WITH_TIMEOUT(footer->width(), width, 10000);
        QCOMPARE(footer->isNarrow(), narrow);
        // The brand, the icons and the terms link: stacked in the column, side by side in the row.
        QWidget *brand = footer->findChild<QWidget *>(QStringLiteral("FooterBrand"));
        QWidget *terms = footer->findChild<QWidget *>(QStringLiteral("FooterTerms"));
        QVERIFY(brand && terms);
        QTRY_VERIFY_WITH_TIMEOUT(terms->isVisible(), 10000);
        // Both rectangles are mapped into the footer's coordinates, because the two widgets may
        // have different parents and their own positions could not be compared.
        const QRect brandRect(brand->mapTo(footer, QPoint(0, 0)), brand->size());
        const QRect termsRect(terms->mapTo(footer, QPoint(0, 0)), terms->size());
        if (narrow) {
            // QRect::bottom() is the last row inside the rectangle, so a strictly greater top
            // means that the two do not overlap. In the row layout the opposite comparison shows
            // that they share some height.
            QVERIFY(termsRect.top() > brandRect.bottom());
        } else {
            QVERIFY(termsRect.top() < brandRect.bottom());
            QVERIFY(brandRect.left() > termsRect.right()); // right to left: the brand first
        }
    }

    // A footer that grows or shrinks without crossing 700 lays its icons out again for its width:
    // none is cut off at the edge, and the row (700 and wider) holds them all on one line.
    void iconLinesFollowTheWidth_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("lines");
        QTest::newRow("row shrinks") << 1400 << 720 << 1;
        QTest::newRow("row at its narrowest") << 1400 << 700 << 1;
        QTest::newRow("row below 900") << 700 << 899 << 1;
        QTest::newRow("row grows") << 720 << 1400 << 1;
        // Both widths are below 700, so the mode stays the same, yet seven icons no longer fit on
        // one line at 300 and are expected on two.
        QTest::newRow("column shrinks") << 690 << 300 << 2;
    }

    void iconLinesFollowTheWidth() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, lines);
        answerSettings(200, serverSettings());
        QWidget holder;
        auto *layout = new QVBoxLayout(&holder);
        layout->setContentsMargins(0, 0, 0, 0);
        CustomFooter *footer = footerAt(holder, from);
        QTRY_COMPARE_WITH_TIMEOUT(footer->width(), from, 10000);
        // The same footer is resized rather than built anew, so a layout computed once for the
        // starting width would be caught.
        holder.resize(to, 400);
        QTRY_COMPARE_WITH_TIMEOUT(footer->width(), to, 10000);
        // Waits for all seven icons and for the first to be visible, so that the positions below
        // are taken from a finished layout.
        QTRY_COMPARE_WITH_TIMEOUT(footer->iconButtons().size(), int(kAllIcons.size()), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(footer->iconButtons().first()->isVisible(), 10000);
        // Icons on one line share the same top, so the number of distinct tops is the number of
        // lines.
        QSet<int> tops;
        for (FooterIconButton *icon : footer->iconButtons()) {
            const QRect rect(icon->mapTo(footer, QPoint(0, 0)), icon->size());
            QVERIFY2(footer->rect().contains(rect), qPrintable(icon->key()));
            tops.insert(rect.top());
        }
        QWidget *terms = footer->findChild<QWidget *>(QStringLiteral("FooterTerms"));
        // The terms link must stay inside the footer as well, not just the icons.
        QVERIFY(footer->rect().contains(QRect(terms->mapTo(footer, QPoint(0, 0)), terms->size())));
        QCOMPARE(tops.size(), lines);
    }

    // Addresses from the server are opened only when they are web addresses; the e-mail and phone
    // icons open what the footer builds itself.
    void iconsOpenOnlySafeAddresses() {
        // The youtube and facebook values use schemes that must not be opened, while twitter keeps
        // an ordinary web address, so one footer shows both outcomes.
        Json body = serverSettings();
        body["youtube"] = "file:///C:/Windows/System32/calc.exe";
        body["facebook"] = "javascript:alert(1)";
        body["twitter"] = "https://x.com/t";
        answerSettings(200, body);
        QWidget holder;
        new QVBoxLayout(&holder);
        CustomFooter *footer = footerAt(holder, 1000);
        // Looking buttons up by key lets the test choose the click order, whatever order they are
        // displayed in. All five keys must be present, as a missing one would give a null pointer.
        QHash<QString, FooterIconButton *> buttons;
        for (FooterIconButton *button : footer->iconButtons())
            buttons.insert(button->key(), button);
        for (const QString &key :
             {QStringLiteral("youtube"), QStringLiteral("facebook"), QStringLiteral("twitter"),
              QStringLiteral("email"), QStringLiteral("phone")})
            buttons.value(key)->click();
        // Five clicks leave three addresses, in click order. The youtube and facebook icons are
        // still shown but open nothing, and the phone number loses its spaces on the way to its
        // tel: address.
        QCOMPARE(m_opened, (QList<QUrl>{QUrl(QStringLiteral("https://x.com/t")),
                                        QUrl(QStringLiteral("mailto:help@t.example")),
                                        QUrl(QStringLiteral("tel:+96279000"))}));
    }

    // The e-mail and phone settings become mailto:/tel: addresses only when they are plain.
    void contactAddressesArePlain_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("address"); // empty: the icon is left out
        const QString mail = QStringLiteral("email");
        const QString phone = QStringLiteral("phone");
        // Converts the literals to QString and keeps each case on one line: the name, the
        // setting's key, its value and the expected address.
        auto row = [](const char *name, const QString &key, const QString &value, const QString &address) {
            QTest::newRow(name) << key << value << address;
        };
        row("mail: plain", mail, "help@t.example", "mailto:help@t.example");
        // Spaces around the address are trimmed, but a space inside it, as in a later row, rejects
        // it.
        row("mail: spaces around", mail, "  help@t.example ", "mailto:help@t.example");
        row("mail: attachment query", mail, "x?attach=/etc/passwd&body=hi", "");
        row("mail: query after the domain", mail, "a@b.example?body=hi", "");
        row("mail: header with &", mail, "a@b.example&cc=c@d", "");
        row("mail: fragment", mail, "a@b.example#x", "");
        // %3F is an encoded question mark, so the percent form must be refused just like the plain
        // one.
        row("mail: encoded query", mail, "a@b.example%3Fbody=hi", "");
        row("mail: second recipient", mail, "a@b.example,c@d.example", "");
        row("mail: two @", mail, "a@b@c.example", "");
        row("mail: no @", mail, "help.example", "");
        row("mail: nothing before @", mail, "@b.example", "");
        row("mail: nothing after @", mail, "a@", "");
        row("mail: inner space", mail, "a b@c.example", "");
        row("mail: line break", mail, "a@b.example\nBcc: c@d", "");
        // The hex escape ends at the @, which is not a hex digit, so the string holds the single
        // control character U+0001.
        row("mail: control character", mail, QString("a\x01@b.example"), "");
        // U+202E makes the text after it display right to left, so the address shown could differ
        // from the real one.
        row("mail: direction override", mail, QString::fromUtf8("a\u202e@b.example"), "");
        row("phone: spaced with +", phone, "+962 7 9000", "tel:+96279000");
        row("phone: digits", phone, "0790000000", "tel:0790000000");
        // A plus is accepted only as the first character and only with digits after it, which is
        // why this row and the next two are refused.
        row("phone: + alone", phone, "+", "");
        row("phone: + inside", phone, "962+7", "");
        row("phone: two +", phone, "++962", "");
        row("phone: dashes", phone, "079-000", "");
        row("phone: parameter", phone, "0790;phone-context=x", "");
        row("phone: letters", phone, "call 0790", "");
        row("phone: a scheme", phone, "tel:0790", "");
        // These are decimal digits in Unicode and would pass QChar::isDigit, so the row pins the
        // rule to 0 to 9.
        row("phone: Arabic-Indic digits", phone, QString::fromUtf8("٠٧٩٠"), "");
        // A key other than email or phone gets its value back as it is, without a scheme added.
        row("web address: unchanged", QStringLiteral("twitter"), "https://x.com/t", "https://x.com/t");
    }

    void contactAddressesArePlain() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, address);
        // addressFor is called on the class, so no footer or server answer is involved in these
        // cases.
        QCOMPARE(CustomFooter::addressFor(key, value), address);
    }

    // An e-mail or phone setting that is not plain leaves its icon out, says so on the console,
    // and nothing reaches the mail program or dialler.
    void unsafeContactIconIsLeftOut_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("mail with an attachment")
            << QStringLiteral("email") << QStringLiteral("x?attach=/etc/passwd&body=hi");
        QTest::newRow("phone with letters") << QStringLiteral("phone") << QStringLiteral("0790 ext 5");
    }

    void unsafeContactIconIsLeftOut() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        Json body = serverSettings();
        body[key.toStdString()] = value.toStdString();
        answerSettings(200, body);
        // Must come before the footer is created, as the warning is logged while it is being
        // built. Qt Test fails the test if the expected message does not appear, so the text has
        // to match exactly.
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QStringLiteral("CustomFooter: the site's %1 setting is not a plain "
                                                       "address; its icon is left out")
                                            .arg(key)));
        QWidget holder;
        new QVBoxLayout(&holder);
        CustomFooter *footer = footerAt(holder, 1000);
        QStringList expected = kAllIcons;
        expected.removeAll(key);
        QCOMPARE(footer->iconKeys(), expected);
        for (FooterIconButton *button : footer->iconButtons())
            button->click();
        // Six icons remain and each opens one address, so six are recorded; the loop below then
        // checks that none has the refused setting's scheme.
        QCOMPARE(m_opened.size(), expected.size());
        const QString refusedScheme =
            key == QLatin1String("email") ? QStringLiteral("mailto") : QStringLiteral("tel");
        for (const QUrl &opened : m_opened)
            QVERIFY2(opened.scheme() != refusedScheme, qPrintable(opened.toString()));
    }

    void iconGrowsUnderThePointer() {
        answerSettings(200, serverSettings());
        QWidget holder;
        new QVBoxLayout(&holder);
        // value(0) gives null for an empty list instead of asserting, so the check on the next
        // line can report the failure.
        FooterIconButton *icon = footerAt(holder, 1000)->iconButtons().value(0);
        QVERIFY(icon);
        QCOMPARE(icon->cursor().shape(), Qt::PointingHandCursor);
        // The events are sent straight to the icon, so the result does not depend on where the
        // real pointer is.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), icon->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(icon, &enter);
        // The scale is polled because it may take time to reach its final value, both growing here
        // and returning to 1.0 after the leave event.
        QTRY_COMPARE_WITH_TIMEOUT(icon->hoverScale(), FooterIconButton::kHoverScale, 10000);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(icon, &leave);
        QTRY_COMPARE_WITH_TIMEOUT(icon->hoverScale(), 1.0, 10000);
    }

    void termsLinkOpensTheTermsPage() {
        AppFixture app({1000, 700});
        // The host page has a route other than the terms page, so the route compared at the end
        // can only come from the click.
        Page *page = app.open(QStringLiteral("/somewhere"));
        auto *footer = new CustomFooter(page);
        page->layout()->addWidget(footer);
        QTRY_VERIFY_WITH_TIMEOUT(footer->hasSettings(), 10000); // the footer rebuilds when they arrive
        // Looked up after the settings have arrived, because the rebuild could replace the button
        // and leave an earlier pointer dangling.
        auto *terms =
            qobject_cast<QPushButton *>(footer->findChild<QWidget *>(QStringLiteral("FooterTerms")));
        QTRY_VERIFY_WITH_TIMEOUT(terms && terms->isVisible(), 10000);
        // In button text a single & marks the shortcut letter and && draws a real one, so the
        // doubled form is undone before comparing.
        QCOMPARE(terms->text().replace(QStringLiteral("&&"), QStringLiteral("&")), CustomFooter::kTermsText);
        AppFixture::click(terms);
        QTRY_COMPARE_WITH_TIMEOUT(app.top()->routeName(), Routes::terms, 10000);
    }
};

QTEST_MAIN(TestFooter)
#include "tst_footer.moc"
