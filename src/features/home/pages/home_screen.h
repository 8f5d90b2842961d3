#pragma once

#include "features/shell/pages/scaffold_page.h"

class FeedbackForm;
class HomeTopBanner;
class TestimonialsSection;
class FlowLayout;

// The student's start page: the banner, the four main sections, the feature cards, the
// opinions carousel, the feedback form and the contact block, between the page header and the
// footer. Wide when the body is more than 850 wide.
class HomeScreen : public ScaffoldPage {
    Q_OBJECT
public:
    static constexpr int kWideAbove = 850;
    static constexpr int kLoadingMs = 1500;
    static constexpr int kMaxContentWidth = 1000;

    explicit HomeScreen(bool isPlatform = false, QWidget *parent = nullptr);
    static Page *fromArguments(const QVariantMap &arguments);

    // Tests shorten the placeholder time; 0 or less restores 1500 ms.
    static void setLoadingDuration(int ms);

    bool isPlatform() const { return m_isPlatform; }
    bool isLoading() const { return m_loading; }
    bool isWide() const { return m_wide; }
    // The parts below the sections (the feature cards, the opinions, the feedback form, the
    // contact band and the footer) are built after the page's first frame, a part per turn of
    // the event loop; until then these are null and the footer is hidden.
    bool hasLowerSections() const { return m_lowerStep >= kLowerSteps; }
    TestimonialsSection *testimonials() const { return m_testimonials; }
    FeedbackForm *feedbackForm() const { return m_feedback; }
    // The clickable wrapper of the card with this title (a section or a feature).
    QWidget *cardHandler(const QString &title) const;

Q_SIGNALS:
    void lowerSectionsBuilt();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static constexpr int kLowerSteps = 5;

    void scheduleEndOfLoading();
    void scheduleLowerSections();
    void buildLowerStep();
    void buildSections();
    void buildFeatures();
    void applyWidth();
    QWidget *sectionTitle(const QString &text, Qt::Alignment alignment);

    bool m_isPlatform = false;
    bool m_loading = true;
    bool m_wide = false;
    bool m_lowerScheduled = false;
    int m_lowerStep = 0;
    HomeTopBanner *m_banner = nullptr;
    QWidget *m_sections = nullptr;
    FlowLayout *m_sectionsLayout = nullptr;
    QWidget *m_features = nullptr;
    FlowLayout *m_featuresLayout = nullptr;
    TestimonialsSection *m_testimonials = nullptr;
    FeedbackForm *m_feedback = nullptr;
};
