/*
 * Turns JSON text into a fully read set of card timings, or into nothing. One error string is
 * shared by the readers: the first failure fills it and later field reads then do nothing, so the
 * long chains need no checks in between. FromJson inspects that string once at the end. Load adds
 * the resource lookup and the logging, and Shared keeps one result for the rest of the run.
 */
#include "app/ui/TweenAssetData.h"
#include "platform/core/JsonFile.h"

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/storage/Resources.h"

namespace {

using nlohmann::json;
using platform::tween::AnimationCurve;
using platform::tween::Ease;

// Reads the fields of one record; the first missing or mistyped field is the error.
class RecordReader {
public:
    // A record that is absent or not an object gives the same message, such as "hintPlay is
    // missing", and leaves object_ null so that the chained reads are skipped. The reader keeps a
    // pointer into doc and references the caller's error, so both must outlive it.
    RecordReader(const json& doc, const char* record, std::string& error) : error_(error), record_(record) {
        const auto it = doc.find(record);
        if (it == doc.end() || !it->is_object()) {
            Fail("is missing");
            return;
        }
        object_ = &*it;
    }

    RecordReader& Float(const char* name, float& out) {
        // The output is written only after the type test passes; on failure it keeps its earlier
        // value and the chain carries on harmlessly.
        if (const json* v = Field(name, "a number", [](const json& j) { return j.is_number(); }))
            out = v->get<float>();
        return *this;
    }
    RecordReader& Int(const char* name, int& out) {
        // The test looks at how the number is written: 3 is accepted, while 3.0 is parsed as a
        // floating-point value and refused.
        if (const json* v = Field(name, "a whole number", [](const json& j) { return j.is_number_integer(); }))
            out = v->get<int>();
        return *this;
    }
    RecordReader& EaseField(const char* name, Ease& out) {
        const json* v = Field(name, "an ease name", [](const json& j) { return j.is_string(); });
        if (!v) return *this;
        // A string that ParseEase does not know is an error too, reported for example as
        // "missClick.scaleEase names no ease".
        if (auto ease = platform::tween::ParseEase(v->get<std::string>()))
            out = *ease;
        else
            Fail(std::string(name) + " names no ease");
        return *this;
    }
    // [[time, value, inTangent, outTangent], ...], at least one key.
    RecordReader& Curve(const char* name, AnimationCurve& out) {
        // An empty array fails the same test as a value that is not an array, so both are reported
        // as "is not a key list".
        const json* v = Field(name, "a key list", [](const json& j) { return j.is_array() && !j.empty(); });
        if (!v) return *this;
        // Keys are gathered in a local list and handed over only when all of them passed, so a bad
        // key never leaves a half-built curve in the output.
        std::vector<platform::tween::Keyframe> keys;
        for (const json& key : *v) {
            // The size is tested before the elements because indexing a const JSON array past its
            // end is undefined. Exactly four numbers are required; [0, 1, 0] is refused.
            if (!key.is_array() || key.size() != 4 || !key[0].is_number() || !key[1].is_number() ||
                !key[2].is_number() || !key[3].is_number()) {
                Fail(std::string(name) + " has a key that is not [time, value, inTangent, outTangent]");
                return *this;
            }
            keys.push_back({key[0].get<float>(), key[1].get<float>(), key[2].get<float>(), key[3].get<float>()});
        }
        out = AnimationCurve(std::move(keys));
        return *this;
    }

private:
    // Finds a field and applies the caller's type test. The pointer returned leads into the parsed
    // document; null means that there is nothing to read, either because of this field or because
    // of an earlier error.
    template <class Test>
    const json* Field(const char* name, const char* what, Test test) {
        // This guard keeps the first error: a failure in one record also silences the readers of
        // all later records, since they share the same string.
        if (!error_.empty() || !object_) return nullptr;
        const auto it = object_->find(name);
        if (it == object_->end()) {
            Fail(std::string(name) + " is missing");
            return nullptr;
        }
        if (!test(*it)) {
            Fail(std::string(name) + " is not " + what);
            return nullptr;
        }
        return &*it;
    }
    void Fail(const std::string& why) {
        // Record messages begin with "is " and are joined by a space, field messages begin with
        // the field's name and are joined by a dot: "missClick is missing", but "missClick.scale
        // is missing". A new message has to follow the same pattern to read correctly.
        if (error_.empty()) error_ = std::string(record_) + (why.rfind("is ", 0) == 0 ? " " : ".") + why;
    }

    std::string& error_;
    const char* record_;
    const json* object_ = nullptr;
};

// Serves both stock directions, which share one struct and one set of keys. Keys are matched
// exactly, so the asset must spell "dealyFlip" as it is here.
void ReadStockToWaste(const json& doc, const char* record, TweenAssetData::StockToWaste& s, std::string& error) {
    RecordReader(doc, record, error)
        .Float("duration", s.duration)
        .Float("dealyFlip", s.dealyFlip)
        .Float("durationFlip", s.durationFlip)
        .Float("durationFlipScaleY", s.durationFlipScaleY)
        .Float("scaleY", s.scaleY)
        .EaseField("easeScaleY", s.easeScaleY);
}

}  // namespace

std::optional<TweenAssetData> TweenAssetData::FromJson(std::string_view text, std::string* errorOut) {
    const auto read = platform::ParseJsonText(text);
    // The readers hold pointers into this document, so the parse result has to stay alive until
    // the last of them is done.
    const json& doc = read.value;
    std::string error;
    TweenAssetData a;
    if (!read) {
        // The parser's reason is used as the rest of a sentence that starts with "the text".
        error = "the text " + read.reason;
    } else if (!doc.is_object()) {
        error = "the text is not a JSON object";
    } else {
        auto& p = a.playToWaste;
        // Each reader is a temporary that ends with its statement; only the error string carries
        // over to the next. The order of the statements therefore decides which problem is named:
        // if playToWaste.durationMove and the whole hintPlay record are both absent, only the
        // former is reported.
        RecordReader(doc, "playToWaste", error)
            .Float("durationMove", p.durationMove)
            .Float("rateDurationMoveX", p.rateDurationMoveX)
            .Float("rateDurationMoveY", p.rateDurationMoveY)
            .Float("rateDurationMoveTopY", p.rateDurationMoveTopY)
            .Float("additionalYPosMin", p.additionalYPosMin)
            .Float("additionalYPosMax", p.additionalYPosMax)
            .Float("rateDurationRotate", p.rateDurationRotate)
            .Int("rotCountMin", p.rotCountMin)
            .Int("rotCountMax", p.rotCountMax)
            .Float("bounceBeforeArrive", p.bounceBeforeArrive)
            .Float("durationBounce", p.durationBounce)
            .Float("bouncScaleX", p.bouncScaleX)
            .Curve("curveBounceX", p.curveBounceX)
            .Float("bouncScaleY", p.bouncScaleY)
            .Curve("curveBounceY", p.curveBounceY);
        RecordReader(doc, "wasteToPlay", error).Float("duration", a.wasteToPlay.duration);
        ReadStockToWaste(doc, "stockToWaste", a.stockToWaste, error);
        ReadStockToWaste(doc, "wasteToStock", a.wasteToStock, error);
        RecordReader(doc, "flipToFront", error).Float("duration", a.flipToFront.duration);
        RecordReader(doc, "flipToBack", error).Float("duration", a.flipToBack.duration);
        RecordReader(doc, "missClick", error)
            .Float("duration", a.missClick.duration)
            .Float("scale", a.missClick.scale)
            .EaseField("scaleEase", a.missClick.scaleEase)
            .Float("rotateAngle", a.missClick.rotateAngle)
            .Int("rotCount", a.missClick.rotCount);
        RecordReader(doc, "hintPlay", error)
            .Float("moveDuration", a.hintPlay.moveDuration)
            .Float("fadeoutDuration", a.hintPlay.fadeoutDuration)
            .Float("fadeoutAlphaFrom", a.hintPlay.fadeoutAlphaFrom)
            .Float("fadeoutAlphaTo", a.hintPlay.fadeoutAlphaTo)
            .Float("nextHintDelay", a.hintPlay.nextHintDelay);
        RecordReader(doc, "hintStock", error)
            .Float("moveDuration", a.hintStock.moveDuration)
            .Float("fadeoutDuration", a.hintStock.fadeoutDuration)
            .Float("fadeoutAlphaFrom", a.hintStock.fadeoutAlphaFrom)
            .Float("fadeoutAlphaTo", a.hintStock.fadeoutAlphaTo);
        RecordReader(doc, "stockEarnScore", error)
            .Float("moveDuration", a.stockEarnScore.moveDuration)
            .Float("moveDistance", a.stockEarnScore.moveDistance)
            .Float("rateFadeOutBegin", a.stockEarnScore.rateFadeOutBegin)
            .Float("scoreMoveDuration", a.stockEarnScore.scoreMoveDuration)
            .Float("scoreOffsetY", a.stockEarnScore.scoreOffsetY)
            .Float("scoreMoveDistance", a.stockEarnScore.scoreMoveDistance)
            .Float("interval", a.stockEarnScore.interval);
        RecordReader(doc, "addExtraCards", error)
            .Float("moveDuration", a.addExtraCards.moveDuration)
            .Float("moveFromY", a.addExtraCards.moveFromY)
            .Float("rateFadeInBegin", a.addExtraCards.rateFadeInBegin)
            .Float("interval", a.addExtraCards.interval);
    }
    // After a failure some fields may already be filled, so the partial object is dropped rather
    // than returned. On success the caller's error string is left untouched.
    if (!error.empty()) {
        if (errorOut) *errorOut = error;
        return std::nullopt;
    }
    return a;
}

std::optional<TweenAssetData> TweenAssetData::Load() {
    const auto text = platform::Resources::LoadText(kResourceName);
    if (!text) {
        // A missing resource is logged here because FromJson, which supplies the text of the other
        // message, is never reached.
        LUMO_LOG_ERROR(std::string("TweenAssetData: the resource \"") + kResourceName + "\" is missing");
        return std::nullopt;
    }
    std::string error;
    auto asset = FromJson(*text, &error);
    if (!asset) LUMO_LOG_ERROR("TweenAssetData: " + error);
    return asset;
}

const TweenAssetData& TweenAssetData::Shared() {
    // The static is initialised once, on the first call, and a failed load is kept just like a
    // good one: the all-default object stays for the rest of the run, without another attempt or a
    // second log entry.
    static const TweenAssetData shared = Load().value_or(TweenAssetData{});
    return shared;
}
