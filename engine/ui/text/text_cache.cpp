/*
 * Looks up rendered labels by a byte-string key and renders those that are missing. A list holds
 * the images in order of use and a map points from each key into that list, so both must change
 * together. Both find() and get() go through lookup(), which first drops everything if the fonts
 * have changed.
 */
#include "engine/ui/text/text_cache.h"

#include <cstring>

namespace eng {

namespace {

// Copies raw bytes, so it suits plain values without padding, such as the numbers, flags and enums
// passed below.
template <typename T>
void append(std::string& key, const T& value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    key.append(bytes, sizeof(T));
}

// Fixed-width fields, then the two strings with their lengths, so no two labels share a key.
std::string make_key(std::string_view text, const TextStyle& s, TextBox box, ImageSize size) {
    std::string key;
    key.reserve(64 + text.size() + s.language.size());
    append(key, s.size_px);
    append(key, s.bold);
    append(key, s.line_spacing);
    append(key, s.h_align);
    append(key, s.v_align);
    append(key, s.wrap);
    append(key, s.best_fit);
    append(key, s.min_size_px);
    append(key, s.outline_px);
    append(key, box.width);
    append(key, box.height);
    append(key, size);
    // Without the lengths, language "en" with text "ab" and language "ena" with text "b" would run
    // together as the same bytes.
    append(key, s.language.size());
    key += s.language;
    append(key, text.size());
    key += text;
    return key;
}

}  // namespace

std::shared_ptr<const TextImage> TextCache::find(std::string_view text, const TextStyle& style, TextBox box,
                                                 ImageSize size) {
    return lookup(make_key(text, style, box, size));
}

std::shared_ptr<const TextImage> TextCache::lookup(const std::string& key) {
    if (generation_ != fonts_.generation()) {
        clear();
        generation_ = fonts_.generation();
    }
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    // Splicing moves the node without copying it, so the iterator stored in the index stays valid.
    entries_.splice(entries_.begin(), entries_, it->second);
    return it->second->image;
}

std::shared_ptr<const TextImage> TextCache::get(std::string_view text, const TextStyle& style, TextBox box,
                                                ImageSize size) {
    std::string key = make_key(text, style, box, size);
    if (auto image = lookup(key)) return image;
    auto image = std::make_shared<const TextImage>(render_text(fonts_, text, style, box, size));
    ++renders_;
    // The entry keeps its own copy of the key so that eviction can find the matching index item.
    entries_.push_front(Entry{key, image});
    index_.emplace(std::move(key), entries_.begin());
    // The new image sits at the front, so it survives even with a capacity of 1. Evicted images
    // live on while a caller still holds them.
    while (entries_.size() > capacity_ && capacity_ > 0) {
        index_.erase(entries_.back().key);
        entries_.pop_back();
    }
    return image;
}

void TextCache::clear() {
    entries_.clear();
    index_.clear();
}

}  // namespace eng
