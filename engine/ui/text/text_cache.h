#pragma once
// Rendered labels kept between frames, so a label is shaped and rasterised once, not every frame.
// Keyed by everything that changes the image: text, style (size, bold, spacing, alignment, wrap, best fit,
// outline, language), box and image size. Least recently used entries go first once the cache is full;
// a change of fonts empties it.
#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/ui/text/text_render.h"

namespace eng {

class TextCache {
public:
    // CAPACITY is a number of images; 0 = no limit.
    explicit TextCache(FontSet& fonts, size_t capacity = 256) : fonts_(fonts), capacity_(capacity) {}

    // The image for this label, rendered now if it is not cached. Never null.
    std::shared_ptr<const TextImage> get(std::string_view text, const TextStyle& style, TextBox box,
                                         ImageSize size = ImageSize::Box);
    // The cached image for this label, or null; nothing is rendered.
    std::shared_ptr<const TextImage> find(std::string_view text, const TextStyle& style, TextBox box,
                                          ImageSize size = ImageSize::Box);
    void clear();
    size_t size() const { return entries_.size(); }
    size_t renders() const { return renders_; }  // how many images were actually rendered

private:
    struct Entry {
        std::string key;
        std::shared_ptr<const TextImage> image;
    };
    // KEY's image, marked most recently used (the cache is emptied first if the fonts changed); null when
    // absent.
    std::shared_ptr<const TextImage> lookup(const std::string& key);

    FontSet& fonts_;
    size_t capacity_;
    uint64_t generation_ = 0;
    size_t renders_ = 0;
    std::list<Entry> entries_;  // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

}  // namespace eng
