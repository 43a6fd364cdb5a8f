#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gritwheel {

// How far a text of the evidence is trusted, beside how many sources gave it: a name of the
// list most, a string of text data more than one from inside binary data, and least one with an
// extension or a byte that no listed name has.
enum class EvidenceTrust : std::uint8_t { Unlikely, Binary, Text, Listed };

// Texts kept once each, back to back in one buffer, each with the number of its first source,
// how many sources gave it and how far it is trusted: a text costs its bytes and about 24 more.
class EvidenceTexts {
public:
    // Adds `text`, or counts `source` as one more source of it when it differs from the last
    // one that gave it (a file's strings come together). Returns whether the text is new.
    bool Add(std::string_view text, std::uint32_t source, EvidenceTrust trust);

    std::size_t Size() const { return items_.size(); }
    std::string_view At(std::size_t i) const {
        const std::uint32_t begin = i == 0 ? 0 : items_[i - 1].End;
        return {texts_.data() + begin, items_[i].End - begin};
    }
    std::uint32_t SourceAt(std::size_t i) const { return items_[i].Source; }
    std::uint32_t SupportAt(std::size_t i) const { return items_[i].Support; }
    EvidenceTrust TrustAt(std::size_t i) const { return items_[i].Trust; }
    // What its texts, numbers and table take; the buffers may hold more room than that.
    std::size_t Bytes() const;

    // Keeps the texts whose `keep` is true, in their order; `Used` counts the kept ones below it.
    void KeepOnly(const std::vector<bool>& keep);

    // How many texts, from the first, were tried.
    std::size_t Used = 0;

private:
    struct Item {
        std::uint32_t End = 0; // where the text ends in texts_
        std::uint32_t Source = 0;
        std::uint32_t LastSource = 0;
        std::uint16_t Support = 1; // stays at its largest value once there
        EvidenceTrust Trust = EvidenceTrust::Binary;
    };
    std::size_t SlotOf(std::string_view text) const;
    void Rehash(std::size_t slots);

    std::string texts_;
    std::vector<Item> items_;
    // Open addressing: an item's index + 1, 0 for a free slot; at most half full.
    std::vector<std::uint32_t> slots_;
};

} // namespace gritwheel
