#include "EvidenceTexts.h"

#include "platform/Fnv1a.h"

#include <algorithm>
#include <stdexcept>

namespace gritwheel {

std::size_t EvidenceTexts::SlotOf(std::string_view text) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = static_cast<std::size_t>(Fnv64(text)) & mask;;
         slot = (slot + 1) & mask) {
        if (slots_[slot] == 0 || At(slots_[slot] - 1) == text) {
            return slot;
        }
    }
}

void EvidenceTexts::Rehash(std::size_t slots) {
    slots_.assign(slots, 0);
    for (std::size_t i = 0; i < items_.size(); ++i) {
        slots_[SlotOf(At(i))] = static_cast<std::uint32_t>(i + 1);
    }
}

bool EvidenceTexts::Add(std::string_view text, std::uint32_t source, EvidenceTrust trust) {
    if (text.empty()) {
        return false;
    }
    if (slots_.empty()) {
        Rehash(64);
    }
    const std::size_t slot = SlotOf(text);
    if (slots_[slot] != 0) {
        Item& item = items_[slots_[slot] - 1];
        if (item.LastSource != source) {
            item.LastSource = source;
            if (item.Support < UINT16_MAX) {
                ++item.Support;
            }
        }
        if (trust > item.Trust) {
            item.Trust = trust;
        }
        return false;
    }
    if (texts_.size() + text.size() > UINT32_MAX) {
        throw std::length_error("The evidence outgrew its four-gigabyte buffer");
    }
    texts_.append(text);
    items_.push_back({static_cast<std::uint32_t>(texts_.size()), source, source, 1, trust});
    slots_[slot] = static_cast<std::uint32_t>(items_.size());
    if (2 * items_.size() > slots_.size()) {
        Rehash(2 * slots_.size());
    }
    return true;
}

std::size_t EvidenceTexts::Bytes() const {
    return texts_.size() + items_.size() * sizeof(Item) + slots_.size() * sizeof(std::uint32_t);
}

void EvidenceTexts::KeepOnly(const std::vector<bool>& keep) {
    // In place, so that leaving texts out never needs room for a copy.
    std::size_t kept = 0;
    std::size_t written = 0;
    std::size_t used = 0;
    std::uint32_t begin = 0; // where text i starts before the move
    for (std::size_t i = 0; i < items_.size(); ++i) {
        Item item = items_[i];
        const std::uint32_t end = item.End;
        if (keep[i]) {
            std::copy(texts_.begin() + static_cast<std::ptrdiff_t>(begin),
                      texts_.begin() + static_cast<std::ptrdiff_t>(end),
                      texts_.begin() + static_cast<std::ptrdiff_t>(written));
            written += end - begin;
            item.End = static_cast<std::uint32_t>(written);
            items_[kept++] = item;
            used += i < Used ? 1U : 0U;
        }
        begin = end;
    }
    texts_.resize(written);
    items_.resize(kept);
    Used = used;
    // Buffers that doubled past what they held are cut to it once what they hold is down by
    // a quarter: they fill again as far as they reached, without doubling past the bound.
    if (texts_.capacity() > written + written / 2) {
        texts_.shrink_to_fit();
        texts_.reserve(written + written / 3);
    }
    if (items_.capacity() > kept + kept / 2) {
        items_.shrink_to_fit();
        items_.reserve(kept + kept / 3);
    }
    std::size_t slots = 64;
    while (slots < 2 * items_.size()) {
        slots *= 2;
    }
    slots_.clear();
    slots_.shrink_to_fit();
    Rehash(slots);
}

} // namespace gritwheel
