#pragma once

// Where an in-panel modal card sits and how it copes with a short panel.
struct PanelModalCardLayout {
    struct Margins {
        int top = 8;
        int bottom = 8;
        int leading = 12;
        int trailing = 12;
        friend bool operator==(const Margins&, const Margins&) = default;
    };
    // The first form whose height fits the room between the margins; the last when none does.
    enum class Form {
        natural,       // body above footer, at their natural heights
        scrollingBody, // the body scrolls (at least kMinimumScrollHeight tall) above a fixed footer
        scrollingCard, // the whole card scrolls
    };

    // Half of what the panel has beyond 120 points, at least 8; at most 44 above and 40 below.
    static Margins margins(int panelHeight);
    static Form form(int bodyHeight, int footerHeight, int availableHeight);

    static constexpr int kMinimumScrollHeight = 44;
};
