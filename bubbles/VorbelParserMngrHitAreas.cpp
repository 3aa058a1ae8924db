// The bubble engine's click areas: the cells of each link, address, button and picture, and what lies under a point.
#include <algorithm>

#include "bubbles/VorbelParserMngrInternal.h"

using namespace bubble_engine;

void CVorbelParserMngr::BuildHitAreas() {
    m_linkAreas.clear();
    m_urlAreas.clear();
    m_buttonAreas.clear();
    m_imageAreas.clear();
    // A thing's cells that stand side by side on a row make one area. A line put in visual order can hold the cells
    // of one link apart, with other words between them, and a click between them opens nothing. A link's characters
    // come one after another in the text, so each kind keeps where the pen went along the last area it made, apart
    // from the area, which also covers the slant of italic cells.
    struct Pen {
        int key = -1;
        int left = 0, right = 0;
    };
    Pen linkPen, urlPen, buttonPen;
    auto widen = [&](std::map<int, CBubbleHitAreas>& areas, Pen& pen, int key, const tagBubbleRun& placed,
                     const tagBubbleStyle& style, const std::wstring& command) {
        const CRect& rect = placed.rect;
        const int left = rect.left, right = rect.left + AdvanceOf(placed, style);
        if (right <= left && !style.IsObject())
            return;  // a character without width cannot be hit, nor does it join two areas
        auto& vector = areas[key];
        if (pen.key == key && !vector.empty() && vector.back().rect.top == rect.top &&
            (left == pen.right || right == pen.left)) {
            CRect& area = vector.back().rect;
            area.left = std::min(area.left, rect.left);
            area.right = std::max(area.right, rect.right);
            area.bottom = std::max(area.bottom, rect.bottom);
            pen.left = std::min(pen.left, left);
            pen.right = std::max(pen.right, right);
        } else {
            vector.push_back(tagBubbleHitArea{rect, command});
            pen = Pen{key, left, right};
        }
    };
    // Each run knows the link or address it belongs to, so two links that touch keep their own commands.
    for (const tagBubbleRun& placed : m_runs) {
        const tagBubbleStyle& run = StyleOf(placed);
        const CRect& rect = placed.rect;
        if (run.isLink && !run.IsObject() && run.linkNumber >= 1 &&
            run.linkNumber <= static_cast<int>(m_link.m_hrefs.size()))
            widen(m_linkAreas, linkPen, run.linkNumber - 1, placed, run,
                  m_link.m_hrefs[static_cast<std::size_t>(run.linkNumber - 1)]);
        if (run.isUrl && !run.IsObject() && run.urlNumber >= 1 &&
            run.urlNumber <= static_cast<int>(m_http.m_addresses.size()))
            widen(m_urlAreas, urlPen, run.urlNumber - 1, placed, run,
                  m_http.m_addresses[static_cast<std::size_t>(run.urlNumber - 1)]);
        if (run.isButton && run.button)
            widen(m_buttonAreas, buttonPen, run.buttonNumber - 1, placed, run, run.button->href);
        if (run.isImage && run.imageNumber >= 1 && run.imageNumber <= static_cast<int>(m_image.m_items.size())) {
            const std::wstring& href = m_image.m_items[static_cast<std::size_t>(run.imageNumber - 1)].href;
            if (!href.empty())
                m_imageAreas[run.imageNumber - 1] = CBubbleHitAreas{tagBubbleHitArea{rect, href}};
        }
    }
}

int CVorbelParserMngr::FindArea(const std::map<int, CBubbleHitAreas>& areas, int x, int y,
                                const CBubbleHitAreas** vector, const tagBubbleHitArea** area) {
    for (const auto& [number, list] : areas) {
        for (const tagBubbleHitArea& a : list) {
            if (Contains(a.rect, x, y)) {
                *vector = &list;
                *area = &a;
                return 1;
            }
        }
    }
    return 0;
}

int CVorbelParserMngr::HitTestHover(int x, int y) {
    const CBubbleHitAreas* vector = nullptr;
    const tagBubbleHitArea* area = nullptr;
    for (const auto* areas : {&m_linkAreas, &m_urlAreas, &m_buttonAreas, &m_imageAreas}) {
        if (FindArea(*areas, x, y, &vector, &area)) {
            m_hoverAreas = *vector;
            return 1;
        }
    }
    m_hoverAreas.clear();
    return 0;
}

namespace {
int Found(const tagBubbleHitArea* area, std::wstring* command) {
    if (command)
        *command = area->command;
    return 1;
}
}  // namespace

int CVorbelParserMngr::HitTestLinks(std::wstring* command, int x, int y) const {
    const CBubbleHitAreas* v = nullptr;
    const tagBubbleHitArea* a = nullptr;
    return FindArea(m_linkAreas, x, y, &v, &a) ? Found(a, command) : 0;
}

int CVorbelParserMngr::HitTestUrls(std::wstring* command, int x, int y) const {
    const CBubbleHitAreas* v = nullptr;
    const tagBubbleHitArea* a = nullptr;
    return FindArea(m_urlAreas, x, y, &v, &a) ? Found(a, command) : 0;
}

int CVorbelParserMngr::HitTestButtons(std::wstring* command, int x, int y) const {
    const CBubbleHitAreas* v = nullptr;
    const tagBubbleHitArea* a = nullptr;
    return FindArea(m_buttonAreas, x, y, &v, &a) ? Found(a, command) : 0;
}

int CVorbelParserMngr::HitTestImages(std::wstring* command, int x, int y) const {
    const CBubbleHitAreas* v = nullptr;
    const tagBubbleHitArea* a = nullptr;
    return FindArea(m_imageAreas, x, y, &v, &a) ? Found(a, command) : 0;
}

int CVorbelParserMngr::HitTestCommand(std::wstring* command, int x, int y) {
    std::wstring found;
    if (HitTestLinks(&found, x, y) || HitTestUrls(&found, x, y) || HitTestButtons(&found, x, y) ||
        HitTestImages(&found, x, y)) {
        if (found.empty())
            return 0;
        if (command)
            *command = found;
        return 1;
    }
    return 0;
}
