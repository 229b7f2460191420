#pragma once

#include "ui/page.h"

namespace lumavo {

// "隐私政策": the privacy policy in eleven titled sections. Fixed content.
class PrivacyPolicyScreen : public Page {
    Q_OBJECT
public:
    explicit PrivacyPolicyScreen(QWidget* parent = nullptr);

    struct Section {
        QString title;
        QString body; // as written, with the blank lines around it; shown trimmed
    };
    static const QList<Section>& sections();
};

} // namespace lumavo
