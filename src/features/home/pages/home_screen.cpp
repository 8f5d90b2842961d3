/*
 * Builds the start page in stages so that its first frame comes early. The constructor lays out
 * the banner and four placeholder cards; after the banner's first paint, or a fallback timer,
 * buildLowerStep() adds one lower part per turn of the event loop and finally emits
 * lowerSectionsBuilt(). A separate timer ends the loading state and swaps the placeholders for the
 * real section cards. applyWidth() runs again after each of these steps, because new cards and
 * parts do not yet know whether the page is wide or narrow.
 */
#include "features/home/pages/home_screen.h"

#include "core/theme/app_style.h"

#include "core/utils/test_hooks.h"
#include "core/widgets/heading_label.h"

#include "core/routes/navigator.h"
#include "core/routes/route_arguments.h"
#include "core/routes/route_names.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/hover_scale_handler.h"
#include "features/home/widgets/feedback_form.h"
#include "features/home/widgets/home_cards.h"
#include "features/home/widgets/testimonials_section.h"
#include "features/library/library_routes.h"
#include "features/shell/widgets/custom_footer.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// One value for the whole process. 0 means no override, and scheduleEndOfLoading() then uses
// kLoadingMs.
int &loadingOverride() {
    static int ms = 0;
    return ms;
}

// The lower parts start at the latest this long after the page is built.
constexpr int kLowerFallbackMs = 250;

// The data of one section card. The texts are UTF-8 literals converted when the card is made;
// `image` is a file name under :/assets/images/.
struct Section {
    const char *title;
    const char *subtitle;
    const char *image;
    std::function<void()> action;
};

// `icon` is the name handed to AppIcon::pixmap(). `action` may be empty; buildFeatures() then puts
// a function that does nothing in its place.
struct Feature {
    const char *icon;
    const char *title;
    const char *text;
    std::function<void()> action;
};

} // namespace

// Affects pages built after the call: each page reads the value once, while it is constructed.
void HomeScreen::setLoadingDuration(int ms) {
    loadingOverride() = ms;
}

namespace {
// Initialised before main() for its side effect, the registration of a callback that drops the
// override. Nothing reads the constant itself.
[[maybe_unused]] const bool kTestHookRegistered =
    TestHooks::add("HomeScreen", [] { HomeScreen::setLoadingDuration(0); });
} // namespace

// The page is made without a parent widget, so the caller takes it over.
Page *HomeScreen::fromArguments(const QVariantMap &arguments) {
    return new HomeScreen(RouteArguments::boolOr(arguments, QStringLiteral("isPlatform"), false));
}

namespace {

// A function of its own because the base class needs the finished options before the constructor's
// body runs.
ScaffoldPage::Options homeFrame(bool isPlatform) {
    ScaffoldPage::Options options;
    options.platformHeader = isPlatform;
    options.maxContentWidth = HomeScreen::kMaxContentWidth;
    options.insets = QMargins(16, 40, 16, 48);
    options.spacing = 24;
    // The step is the first wide width: 850 + 1 = 851, so a width of exactly 850 is still narrow.
    options.widthSteps = {HomeScreen::kWideAbove + 1};
    options.measure = ScaffoldPage::Measure::Window; // the wide layout starts at a window width
    return options;
}

} // namespace

HomeScreen::HomeScreen(bool isPlatform, QWidget *parent)
    : ScaffoldPage(homeFrame(isPlatform), parent)
    , m_isPlatform(isPlatform) {
    setWindowTitle(QStringLiteral("الرئيسية"));
    setObjectName(QStringLiteral("HomeScreen"));

    m_banner = new HomeTopBanner;
    addBand(m_banner, Band::AboveColumn);

    QVBoxLayout *content = columnLayout();
    content->addWidget(sectionTitle(QStringLiteral("اختر القسم المطلوب"), Qt::AlignCenter));
    m_sections = new QWidget(column());
    m_sectionsLayout = new FlowLayout(m_sections, 16, 16, FlowLayout::Lines::Centred);
    content->addWidget(m_sections);
    // Below the fold: hidden until the parts above it are on screen (see buildLowerStep()).
    footer()->hide();

    connect(this, &ScaffoldPage::measuredWidthChanged, this, [this] { applyWidth(); });
    // m_loading is still true here, so this call puts in the four placeholders, not the real
    // cards.
    buildSections();
    // Uses m_banner and m_sectionsLayout without a null check, so it must follow their creation.
    // The lower parts are still null and are skipped.
    applyWidth();
    // The sections' pictures decode off the window's thread while the placeholders show.
    for (const char *image : {"imgi-1.png", "imgi-2.png", "imgi-3.png", "imgi-4.png"})
        CategoryCard::prefetchPicture(QStringLiteral(":/assets/images/") + QLatin1String(image),
                                      devicePixelRatioF());
    // The rest follows the first frame; a page that is built but not painted soon (covered
    // at once, or never shown) completes anyway.
    m_banner->installEventFilter(this);
    // Both this timer and the banner's paint may fire; m_lowerScheduled lets only the first of
    // them start the chain.
    QTimer::singleShot(kLowerFallbackMs, this, [this] { scheduleLowerSections(); });
    scheduleEndOfLoading();
}

bool HomeScreen::eventFilter(QObject *watched, QEvent *event) {
    // A filter sees the event before the banner does, so the lower parts are only queued here and
    // the banner still paints first. One paint is enough, hence the filter's removal.
    if (watched == m_banner && event->type() == QEvent::Paint) {
        m_banner->removeEventFilter(this);
        scheduleLowerSections();
    }
    return ScaffoldPage::eventFilter(watched, event);
}

// Starts the chain once per page. A second chain would advance the same m_lowerStep and put two
// parts into one round of the event loop.
void HomeScreen::scheduleLowerSections() {
    if (m_lowerScheduled) return;
    m_lowerScheduled = true;
    // Queued, not called directly, so that no widget is built while a paint event is being
    // delivered.
    QMetaObject::invokeMethod(
        this, [this] { buildLowerStep(); }, Qt::QueuedConnection);
}

// One part per call, each in a turn of the event loop of its own, so that frames (the page's
// slide) and input come between them. The parts keep their order down the column.
void HomeScreen::buildLowerStep() {
    QWidget *column = this->column();
    QVBoxLayout *content = columnLayout();
    // m_lowerStep counts the parts already built: 0 builds the feature cards, 4 shows the footer,
    // and the increment to 5 then equals kLowerSteps, which ends the chain. A further case needs
    // kLowerSteps raised with it, or it is never reached.
    switch (m_lowerStep) {
    case 0:
        m_features = new QWidget(column);
        m_featuresLayout = new FlowLayout(m_features, 16, 16, FlowLayout::Lines::Centred);
        content->addWidget(m_features);
        buildFeatures();
        break;
    case 1:
        content->addSpacing(16);
        content->addWidget(sectionTitle(QStringLiteral("قالوا عنا"), Qt::AlignCenter));
        m_testimonials = new TestimonialsSection(false, column);
        content->addWidget(m_testimonials);
        break;
    case 2:
        content->addSpacing(16);
        content->addWidget(sectionTitle(QStringLiteral("شاركنا رأيك"), Qt::AlignLeading | Qt::AlignVCenter));
        m_feedback = new FeedbackForm(false, column);
        content->addWidget(m_feedback);
        break;
    case 3:
        addBand(new ContactInfoSection, Band::BelowColumn);
        break;
    case 4:
        footer()->show();
        break;
    default:
        return;
    }
    ++m_lowerStep;
    // The opinions and the form are built as narrow (`false`), so the current width is applied in
    // the same turn, before a frame can show them in the wrong layout.
    applyWidth();
    if (hasLowerSections()) {
        Q_EMIT lowerSectionsBuilt();
        return;
    }
    QMetaObject::invokeMethod(
        this, [this] { buildLowerStep(); }, Qt::QueuedConnection);
}

// The label has no parent yet; adding it to the column's layout gives it one.
QWidget *HomeScreen::sectionTitle(const QString &text, Qt::Alignment alignment) {
    auto *title = new HeadingLabel(text, 2);
    title->setObjectName(QStringLiteral("HomeSectionTitle"));
    title->setFont(AppTypography::styled(AppTypography::Style::h2, 35, 700));
    AppStyle::setTone(title, AppStyle::Tone::Primary);
    title->setAlignment(alignment);
    title->setWordWrap(true);
    return title;
}

// Replaces everything in the section row. It runs twice: for the placeholders during construction,
// and for the real cards when loading ends.
void HomeScreen::buildSections() {
    // takeAt() hands over the layout item, which must be deleted here. The widget is not owned by
    // the item, so it is read out first and goes separately through the event loop.
    while (QLayoutItem *item = m_sectionsLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) w->deleteLater();
        delete item;
    }
    if (m_loading) {
        for (int i = 0; i < 4; ++i) {
            m_sectionsLayout->addWidget(new ShimmerCategoryCard(m_sections));
        }
        return;
    }
    // The sections not open yet say so, as their arrow promises something.
    const auto soon = [this] { AppSnackbar::showInfo(this, QStringLiteral("قريباً سيتم توفير هذا القسم")); };
    const Section sections[] = {
        {"طلاب الجامعات", "شرح مفصل لجميع طلاب الجامعات الأردنية", "imgi-4.png",
         [] { Navigator::pushOnRoot(Routes::universities); }},
        {"طلاب التوجيهي", "شرح مفصل لكل ما يخص جيل 2008 و 2009", "imgi-3.png", soon},
        {"مكتبة تيلفارا",
         "هنا تجد عالمك المليء بأوراق العمل والاختبارات والملخصات والدوسيات وأسئلة السنوات السابقة",
         "imgi-2.png", [] { Navigator::pushOnRoot(Routes::library, LibraryRoute::root()); }},
        {"بكجات تيلفارا", "قريباً", "imgi-1.png", soon},
    };
    for (const Section &section : sections) {
        auto *card = new CategoryCard(QString::fromUtf8(section.title), QString::fromUtf8(section.subtitle),
                                      QStringLiteral(":/assets/images/") + QLatin1String(section.image));
        // Every card reacts to the pointer; a card without an action does nothing when tapped.
        auto *handler = new HoverScaleHandler(
            card, section.action ? section.action : [] {}, m_sections);
        handler->setObjectName(QStringLiteral("CategoryCardHandler"));
        // cardHandler() finds the card by this name, so it must stay equal to the title.
        handler->setAccessibleName(card->title());
        m_sectionsLayout->addWidget(handler);
    }
}

// Runs once, as step 0 of buildLowerStep(), so unlike buildSections() it has nothing to clear
// first.
void HomeScreen::buildFeatures() {
    const Feature features[] = {
        {"card", "بطاقات مدفوعة مسبقاً",
         "يوفر موقع تيلفارا بطاقات مدفوعة مسبقًا لتسهيل عملية الاشتراك بالمواد التعليمية، ولشراء البطاقة اضغط "
         "هنا",
         [] { Navigator::pushOnRoot(Routes::purchase); }},
        {"star",
         "مميزات تيلفارا",
         "يسعى موقع تيلفارا إلى مساعدة الطلاب على النجاح والتفوق والفهم الصحيح بشكل مبسط لجميع المواد "
         "الجامعية في كافة "
         "المناطق",
         {}},
        {"book",
         "خطة دراسية متكاملة",
         "يؤمن الموقع خطة تدريسية متكاملة للمواد من فيديوهات مسجلة وأوراق عمل واختبارات محوسبة وتمارين وحلول "
         "لمساعدة "
         "الطلاب على التمكن من المواد بشكل تام",
         {}},
    };
    for (const Feature &feature : features) {
        auto *card = new FeatureCard(QLatin1String(feature.icon), QString::fromUtf8(feature.title),
                                     QString::fromUtf8(feature.text));
        auto *handler = new HoverScaleHandler(
            card, feature.action ? feature.action : [] {}, m_features);
        handler->setObjectName(QStringLiteral("FeatureCardHandler"));
        handler->setAccessibleName(card->title());
        m_featuresLayout->addWidget(handler);
    }
}

// Searches the sections, then the features, for an exact match. Null is a normal answer early on:
// section titles appear when loading ends, feature titles after the first lower step.
QWidget *HomeScreen::cardHandler(const QString &title) const {
    // Each card's hover wrapper carries the card's title as its accessible name.
    for (const FlowLayout *layout : {m_sectionsLayout, m_featuresLayout})
        if (layout)
            for (int i = 0; i < layout->count(); ++i)
                if (QWidget *card = layout->itemAt(i)->widget(); card && card->accessibleName() == title)
                    return card;
    return nullptr;
}

void HomeScreen::scheduleEndOfLoading() {
    // An override of 400 gives 400 ms; 0 and -5 both give 1500.
    const int ms = loadingOverride() > 0 ? loadingOverride() : kLoadingMs;
    // A timer of the page's own: it goes with the page, leaving nothing waiting behind it.
    QTimer::singleShot(ms, this, [this] {
        // The flag must drop before buildSections(), which reads it to choose between placeholders
        // and cards.
        m_loading = false;
        buildSections();
        applyWidth();
    });
}

// Sets both the wide and the narrow state in full, so it can be repeated at any time and in either
// direction.
void HomeScreen::applyWidth() {
    const bool wide = widthClass() > 0;
    m_wide = wide;
    m_banner->setWide(wide);
    // Wide, the cards keep their design widths and wrap; narrow, each fills its line.
    const auto fit = [wide](FlowLayout *layout, int wideWidth) {
        for (int i = 0; i < layout->count(); ++i) {
            QWidget *card = layout->itemAt(i)->widget();
            if (!card) continue;
            if (wide) {
                card->setFixedWidth(wideWidth);
                card->setSizePolicy(QSizePolicy::Fixed, card->sizePolicy().verticalPolicy());
            } else {
                // Undoes setFixedWidth(), which pins the minimum and the maximum. Otherwise a card
                // would keep its design width after the page turns narrow.
                card->setMinimumWidth(0);
                card->setMaximumWidth(QWIDGETSIZE_MAX);
                card->setSizePolicy(QSizePolicy::Expanding, card->sizePolicy().verticalPolicy());
            }
        }
    };
    fit(m_sectionsLayout, CategoryCard::kWideWidth);
    m_sectionsLayout->invalidate();
    // Null until step 0 of buildLowerStep(), like the two parts below until their own steps.
    if (m_featuresLayout) {
        fit(m_featuresLayout, FeatureCard::kWideWidth);
        m_featuresLayout->invalidate();
    }
    if (m_testimonials) m_testimonials->setWide(wide);
    if (m_feedback) m_feedback->setWide(wide);
}
