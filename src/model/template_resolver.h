#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace x12 {

// One entry of the map configuration: where the map file of one transaction set lies.
struct TemplateMap {
    // 1 is a map file on disk, the only supported type; 0 when the entry gives none.
    int32_t Type = 0;
    std::optional<std::string> Name;
    std::optional<std::string> Location;

    // The bytes of this entry's map file; a broken entry raises a ModelException, a file that
    // cannot be read a general failure.
    std::string GetFormat() const;
};

// Configuration entries in the order of their first occurrence; setting a key that is already
// there replaces its value in place. A null entry holds no TemplateMap.
class TemplateMaps {
  public:
    using Entry = std::pair<std::string, std::optional<TemplateMap>>;

    void Reserve(size_t count);
    void Set(std::string key, std::optional<TemplateMap> value);
    // The entry of exactly this key, or null when there is none.
    const std::optional<TemplateMap>* Find(const std::string& key) const;

    size_t size() const { return _entries.size(); }
    std::vector<Entry>::const_iterator begin() const { return _entries.begin(); }
    std::vector<Entry>::const_iterator end() const { return _entries.end(); }

  private:
    std::vector<Entry> _entries;
    std::unordered_map<std::string, size_t> _index;
};

// The map configuration registered by set_map.
class TemplateResolver {
  public:
    // The subscription key of the online format service; empty or absent means files only.
    std::optional<std::string> Default;
    // Entries keyed by transaction set and version ("850:004010"), lower-cased after reading.
    std::optional<TemplateMaps> Maps;

    // Reads the configuration JSON; nullopt when it is JSON null. Unreadable JSON raises a
    // JsonException.
    static std::optional<TemplateResolver> Read(std::string_view json);

    // The configured map file's bytes for a transaction set, or nullopt when it has no entry.
    std::optional<std::string> GetFormat(std::string_view format, std::string_view version,
                                         std::string_view message, std::string_view model) const;

    // Lower-cases the keys of Maps once reading is done.
    void OnDeserialized();
    static TemplateMaps ToLowerKeys(const TemplateMaps& maps);
};

}  // namespace x12
