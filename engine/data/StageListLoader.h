#pragma once
// Loads, checks and keeps the stage-list assets. The engine does not read
// files itself: the game or a tool sets a text source that answers an
// asset's text by resource name ("Data/LevelStageList").
//
// Asset form: {"shapes": {"<name>": {stage keys...}}, "m_listStage": [stage...]}.
// A stage object uses the record's field names as keys; "shape": "<name>"
// fills in every key the stage does not give itself. Missing keys keep the
// record defaults; enumerations are their numbers.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Enums.h"
#include "engine/data/DataStageList.h"

namespace Lumo::Data {

class StageListLoader {
public:
    using TextSource = std::function<std::optional<std::string>(std::string_view resourceName)>;

    struct Result {
        std::shared_ptr<const DataStageList> list;  // none when the asset failed
        std::string error;                         // names the asset and the offending slot
        explicit operator bool() const { return list != nullptr; }
    };

    static StageListLoader& Instance();

    // The asset of an engine game mode; any mode without its own list uses
    // "Data/StageDataList".
    static std::string_view ResourceName(GAME_MODE mode);

    // Replaces the source and forgets every list loaded so far.
    void SetTextSource(TextSource source);
    // No source and nothing kept (tests).
    void Reset();

    // The checked list; kept after the first successful load. A failure is
    // logged every time it is asked for and is never kept.
    Result Load(std::string_view resourceName);
    Result Load(GAME_MODE mode) { return Load(ResourceName(mode)); }

    // Parses and checks one asset's text (nothing kept).
    static Result Parse(std::string_view resourceName, std::string_view text);
    // The records of a well-formed list read straight from the text, without
    // a JSON tree, unchecked; nullptr for anything the quick reader does not
    // take (then Parse reads the text in full and names the fault).
    static std::shared_ptr<DataStageList> QuickRead(std::string_view text);
    // The records of any JSON text, unchecked, or the first fault met.
    static Result FullRead(std::string_view resourceName, std::string_view text);
    // What is wrong with a parsed list: a layout without slots, a deck count
    // outside 0..52, duplicate slot ids, covering or child ids that name no
    // slot of the layout, a slot covering itself, covers that form a cycle,
    // condition ranks outside 0..13. Empty when the list is sound.
    static std::vector<std::string> Validate(std::string_view resourceName, const DataStageList& list);

private:
    StageListLoader() = default;

    TextSource m_source;
    std::map<std::string, std::shared_ptr<const DataStageList>, std::less<>> m_loaded;
};

}  // namespace Lumo::Data
