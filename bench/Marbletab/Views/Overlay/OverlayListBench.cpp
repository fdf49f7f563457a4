// The overlay list over 1 000 and 100 000 items: rebuilding its rows after a filter change,
// scrolling one page (with painting), and the memory the list's widgets hold.
#include "Marbletab/Themes/ThemeManager.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Overlay/OverlayListModel.h"
#include "Marbletab/Views/Overlay/OverlayListView.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

using ItemList = OverlayListModel::ItemList;

ItemList makeItems(int count)
{
    static const QStringList texts{"Dear Ms. Alvarez,", "https://example.org/invoices/48213", "Order #48213",
                                   "SELECT * FROM orders WHERE id = 48213;", "Kind regards", "+1 555 0100"};
    ItemList items;
    items.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        items.push_back(std::make_shared<ClipboardItem>(QUuid::createUuid(), texts[i % texts.size()] + QString::number(i),
                                                        ContentType::text));
    }
    return items;
}

// A shown list of 400 × 600 over the model.
struct ShownList {
    OverlayListModel model;
    OverlayListView* view = new OverlayListView;
    ThemedContainer container{ThemeManager::shared(), view};

    ShownList()
    {
        view->setModel(&model);
        container.resize(400, 600);
        container.show();
        QApplication::processEvents();
    }
};

void BM_BuildAfterFilterChange(benchmark::State& state)
{
    const int count = int(state.range(0));
    const ItemList all = makeItems(count);
    // A type filter that keeps every other item.
    ItemList filtered;
    for (size_t i = 0; i < all.size(); i += 2)
        filtered.push_back(all[i]);
    ShownList list;
    bool flip = false;
    for (auto _ : state) {
        list.model.setContent(flip ? all : filtered); // the view relayouts within this call
        flip = !flip;
        benchmark::DoNotOptimize(list.view->contentHeight());
    }
    state.SetLabel(QStringLiteral("%1 rows").arg(count).toStdString());
}
BENCHMARK(BM_BuildAfterFilterChange)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_BuildSearchSections(benchmark::State& state)
{
    // The rows of a search over `count` items: 70 % in History, 30 % again in a group.
    const int count = int(state.range(0));
    const ItemList all = makeItems(count * 7 / 10);
    const ItemList again(all.begin(), all.begin() + count * 3 / 10);
    const std::vector<SearchSection> sections{{"history", "History", "clock", all},
                                              {"group-A", "Work", "folder", again},
                                              {"list-B", "Receipts", "doc.text", {}}};
    ShownList list;
    for (auto _ : state) {
        list.model.setContent({}, sections);
        benchmark::DoNotOptimize(list.view->contentHeight());
    }
}
BENCHMARK(BM_BuildSearchSections)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_ScrollOnePage(benchmark::State& state)
{
    ShownList list;
    list.model.setContent(makeItems(int(state.range(0))));
    QApplication::processEvents();
    QScrollBar* bar = list.view->verticalScrollBar();
    QImage frame(list.view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        frame.fill(Qt::transparent);
        QPainter painter(&frame);
        list.view->viewport()->render(&painter);
    }
}
BENCHMARK(BM_ScrollOnePage)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// Heap the shown list takes beyond its model, after paging through 40 screens and jumping to the
// end and back: the same for 1 000 and 100 000 items when nothing grows with the rows.
void BM_ListWidgetMemory(benchmark::State& state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        OverlayListModel model;
        model.setContent(makeItems(count));
        const size_t before = mallinfo2().uordblks;
        {
            auto* view = new OverlayListView;
            ThemedContainer container(ThemeManager::shared(), view);
            view->setModel(&model);
            container.resize(400, 600);
            container.show();
            QApplication::processEvents();
            QScrollBar* bar = view->verticalScrollBar();
            for (int page = 0; page < 40; ++page)
                bar->setValue(bar->value() + bar->pageStep());
            bar->setValue(bar->maximum());
            bar->setValue(0);
            QApplication::processEvents();
            const size_t after = mallinfo2().uordblks;
            state.counters["list_kib"] = double(after > before ? after - before : 0) / 1024.0;
            state.counters["row_widgets"] = double(view->viewport()->findChildren<QWidget*>().size());
        }
    }
}
BENCHMARK(BM_ListWidgetMemory)->Arg(1'000)->Arg(100'000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
