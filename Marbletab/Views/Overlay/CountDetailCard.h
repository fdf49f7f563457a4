#pragma once

#include "Marbletab/Views/Overlay/CountDetailModel.h"
#include "Marbletab/Views/Overlay/FloatingCard.h"

#include <array>

// The card that explains the footer's count while the pointer rests on it. It holds three
// variants of its pane (with the type table and the disk section, with the type table only, with
// neither) and shows the first that fits the height offered, else the smallest. It takes no
// clicks; the floating layer places it.
class CountDetailCard : public FloatingCard {
    Q_OBJECT
public:
    enum class Variant { typesAndDisk, typesOnly, countsOnly };

    explicit CountDetailCard(QWidget* parent = nullptr);

    void setModel(const CountDetailModel& model);
    const CountDetailModel& model() const { return model_; }
    // Shows the first variant whose height fits.
    void setAvailableHeight(int height);
    Variant variant() const { return variant_; }

    static constexpr int kPaneWidth = 240;

private:
    QWidget* makePane(bool showTypes, bool showDisk) const;
    void choose();

    CountDetailModel model_;
    std::array<QWidget*, 3> panes_{};
    Variant variant_ = Variant::typesAndDisk;
    int availableHeight_ = QWIDGETSIZE_MAX;
};
