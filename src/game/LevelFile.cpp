/*
 * Turns a level's JSON into checked records with world positions for its spawn, gates and props.
 * Load reads the asset and hands it to FromJson, which fills the LevelData through the field
 * reader and then runs Validate; a level comes back just when that added no error. Validate works
 * in a fixed order over shared members: terrain first, then the line whose heights may rest on it,
 * then gates and props placed on both, and last the trailer and spawn checks, which search the
 * placed props. Errors are gathered with JSON paths such as /props/3/distance.
 */
#include "src/game/LevelFile.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/core/JsonFieldReader.h"
#include "engine/core/Template.h"
#include "src/ai/BaseAIConfigAsset.h"

namespace curbside {

using engine::DataErrors;
using engine::JsonPathJoin;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr int kMaxRow = 500;  // props one row entry may place

// The file's keys decide between a placement along the line and an explicit one.
void NotePosition(const nlohmann::json& j, LevelPlacement& at) {
    // The key's presence is what counts, so an explicit position of zero still differs from no
    // position at all. A missing entry arrives here as null and gives false.
    at.hasPosition = j.is_object() && j.contains("position");
}

template <class T>
void NotePositions(const nlohmann::json& j, const char* key, std::vector<T>& list) {
    if (!j.contains(key) || !j[key].is_array())
        return;
    // Element i of the JSON array is matched with record i of the list. The double bound keeps the
    // loop inside the shorter of the two.
    for (std::size_t i = 0; i < list.size() && i < j[key].size(); ++i) NotePosition(j[key][i], list[i]);
}

std::string Metres(float v) { return fmt::format("{:.1f} m", v); }

}  // namespace

std::shared_ptr<LevelFile> LevelFile::Load(const std::string& name, DataErrors& errors) {
    const std::string file = engine::Assets::PathOf(name).string();
    DataErrors mine(file);
    nlohmann::json json;
    // A bad name gets one message and no read is tried. In both failing cases control drops to the
    // end, where the problems reach the caller along with the null.
    if (!engine::Assets::IsValidName(name)) {
        mine.Add("", fmt::format("\"{}\" is not a level name", name));
    } else if (engine::Assets::ReadJsonFile(engine::Assets::PathOf(name), json, mine)) {
        auto level = FromJson(json, name, file, mine);
        errors.Append(mine);
        return level;
    }
    errors.Append(mine);
    return nullptr;
}

std::shared_ptr<LevelFile> LevelFile::FromJson(const nlohmann::json& json, const std::string& name,
                                               const std::string& file, DataErrors& errors) {
    // A fresh list makes the result depend on this level's own problems: errors the caller had
    // already collected cannot turn a good level into null. They are kept, since the new ones are
    // appended.
    DataErrors mine(file);
    auto level = std::make_shared<LevelFile>();
    level->name_ = name;
    if (!json.is_object()) {
        mine.Add("", "a level file is a JSON object");
    } else {
        engine::JsonFieldReader reader(mine, nullptr);
        reader.Read(json, engine::FieldType<LevelData>::Get(), &level->data_, "");
        // The later checks rely on fully read records, so a field that failed to read ends the
        // work here and just the reader's errors are reported.
        if (mine.empty())
            level->Validate(json, mine);
    }
    errors.Append(mine);
    return mine.empty() ? level : nullptr;
}

// Expects `json` to be an object, because value() throws on other kinds, and `errors` to be empty
// on entry, because the test after the line is read takes any entry as a reason to stop.
void LevelFile::Validate(const nlohmann::json& json, DataErrors& errors) {
    LevelData& d = data_;
    NotePosition(json.value("spawn", nlohmann::json()), d.spawn);
    NotePosition(json.value("finish", nlohmann::json()), d.finish);
    NotePositions(json, "checkpoints", d.checkpoints);
    NotePositions(json, "bays", d.bays);
    NotePositions(json, "props", d.props);
    NotePositions(json, "drivers", d.drivers);

    // Must come before the line is read: the waypoints below ask TerrainHeight for the ground
    // under them, and without a loaded terrain that answers false.
    LoadTerrain(errors);

    // The driving line.
    if (d.line.size() < 2) {
        errors.Add("/line", fmt::format("a driving line needs at least two points (this one has {})", d.line.size()));
        return;
    }
    std::vector<Vector3> points;
    std::vector<float> widths;
    for (std::size_t i = 0; i < d.line.size(); ++i) {
        const LevelWaypointData& w = d.line[i];
        // A waypoint width of 0 or less means the road's general width. With a road of 8, widths 0
        // and 5 give 8 and 5.
        const float width = w.width > 0.0f ? w.width : d.road.width;
        if (!(width > 0.0f))
            errors.Add(JsonPathJoin(JsonPathJoin("/line", i), "width"), "the road needs a width above 0");
        if (i > 0 && (w.at - d.line[i - 1].at).magnitude() < 0.5f)
            errors.Add(JsonPathJoin(JsonPathJoin("/line", i), "at"),
                       "less than 0.5 m from the point before (a line cannot turn on the spot)");
        Vector3 p = d.origin + w.at;
        // Over the terrain a waypoint's y counts as height above the ground. With ground at 12 and
        // y = 0.5 the point lies at 12.5, and the origin's height is already part of the 12. Off
        // the terrain, origin plus y stands.
        if (float ground = 0.0f; TerrainHeight(p, ground))
            p.y = ground + w.at.y;
        points.push_back(p);
        widths.push_back(width);
    }
    if (d.loop) {
        // A circuit's road runs on through the first point again.
        if ((d.line.back().at - d.line.front().at).magnitude() < 0.5f)
            errors.Add("/line", "a looped line closes by itself: leave its first point out at the end");
        // The repeated first point adds the closing stretch, so the line's length covers the full
        // lap. Four waypoints in the file become five here, and both ends of the line share one
        // place.
        points.push_back(points.front());
        widths.push_back(widths.front());
    }
    // What follows measures against line_, so a terrain or line error ends validation here. From
    // this point on errors pile up without stopping the other checks.
    if (!errors.empty())
        return;
    line_ = LevelLine(points, widths);
    ValidateRace(errors);
    ValidateDrivers(errors);

    if (d.road.edges != "lines" && d.road.edges != "kerbs" && d.road.edges != "none")
        errors.Add("/road/edges", fmt::format("\"{}\" is not an edge style (lines, kerbs, none)", d.road.edges));
    for (std::size_t i = 0; i < d.road.barriers.size(); ++i) {
        const LevelBarrierData& b = d.road.barriers[i];
        const std::string path = JsonPathJoin("/road/barriers", i);
        if (b.side != "left" && b.side != "right" && b.side != "both")
            errors.Add(JsonPathJoin(path, "side"), fmt::format("\"{}\" is not a side (left, right, both)", b.side));
        // Equal ends are refused as well, since they would leave a barrier of no length.
        if (!(b.to > b.from))
            errors.Add(path, "a barrier ends after it starts (to > from)");
    }
    for (std::size_t i = 0; i < d.lots.size(); ++i) {
        const LevelLotData& lot = d.lots[i];
        const std::string path = JsonPathJoin("/lots", i);
        if (!(lot.size.x > 0.0f && lot.size.y > 0.0f))
            errors.Add(JsonPathJoin(path, "size"), "a lot needs a size above 0 both ways");
        // An empty string passes and stands for no walls; the letters may come in any order.
        if (lot.walls.find_first_not_of("nesw") != std::string::npos)
            errors.Add(JsonPathJoin(path, "walls"), "walls are a set of the sides n, e, s and w");
        // Empty means no opening. Otherwise exactly one letter is needed, so "n" passes while "ne"
        // and "x" are refused.
        if (!lot.gapSide.empty() && (lot.gapSide.size() != 1 || lot.gapSide.find_first_not_of("nesw") != std::string::npos))
            errors.Add(JsonPathJoin(path, "gapSide"), "the opening is on one side: n, e, s or w");
    }

    // Bays: none may overlap another.
    for (std::size_t i = 0; i < d.bays.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (LevelRules::Overlap(BayRect(d.bays[i]), BayRect(d.bays[j])))
                errors.Add(JsonPathJoin("/bays", i), fmt::format("overlaps bay {} (/bays/{})", j, j));

    // The order matters: the trailer check and the spawn check below both search props_, which
    // PlaceProps fills.
    PlaceGates(errors);
    PlaceProps(errors);
    ValidateTrailerFinish(errors);

    // The spawn: on the road and clear of every solid prop.
    Place(d.spawn, spawnPosition_, spawnYaw_);
    // OnDrivableSurface fills both values even when it answers false, which is what lets the
    // message quote them. It gives half the width, hence the doubling in the text.
    float gap = 0.0f, half = 0.0f;
    if (!OnDrivableSurface(spawnPosition_, gap, half))
        errors.Add("/spawn", fmt::format("the spawn point is off the road ({} from the line, the road is {} wide there)",
                                         Metres(gap), Metres(half * 2.0f)));
    const GroundRect car = LevelRules::SpawnFootprint(spawnPosition_, spawnYaw_);
    for (const PlacedProp& prop : props_) {
        // A template without a footprint gives nothing to test and so cannot block the spawn. The
        // footprint is in the prop's own frame and is moved to its pose before the overlap test.
        const auto footprint = LevelRules::Footprint(prop.templ->root());
        if (footprint && LevelRules::Overlap(car, LevelRules::Place(*footprint, prop.position, prop.yaw)))
            errors.Add("/spawn", fmt::format("the spawn point is inside the prop at {} ({})", prop.path, prop.templ->name()));
    }
}

void LevelFile::ValidateRace(DataErrors& errors) {
    const LevelData& d = data_;
    if (d.kind != LevelKind::race)
        return;
    if (!d.loop)
        errors.Add("/loop", "a race runs on a looped line (\"loop\": true)");
    if (d.race.laps < 1)
        errors.Add("/race/laps", "a race has at least one lap");
    if (!(d.race.gridSpacing > 0.0f))
        errors.Add("/race/gridSpacing", "grid rows need a spacing above 0");
    for (std::size_t i = 0; i < d.race.opponents.size(); ++i) {
        const LevelOpponentData& o = d.race.opponents[i];
        const std::string path = JsonPathJoin("/race/opponents", i);
        // Takes the loader's own reasons, which are not passed on: the level's message names just
        // the template or settings that failed. A name is checked for form before a load is tried.
        DataErrors why;
        if (!engine::Assets::IsValidName(o.car) || !engine::Assets::Load<engine::Template>(o.car, why))
            errors.Add(JsonPathJoin(path, "car"), fmt::format("no car template \"{}\"", o.car));
        if (!engine::Assets::IsValidName(o.skill) || !engine::Assets::Load<BaseAIConfigAsset>(o.skill, why))
            errors.Add(JsonPathJoin(path, "skill"), fmt::format("no driver settings \"{}\"", o.skill));
    }
}

void LevelFile::ValidateDrivers(DataErrors& errors) {
    for (std::size_t i = 0; i < data_.drivers.size(); ++i) {
        const LevelDriverData& o = data_.drivers[i];
        const std::string path = JsonPathJoin("/drivers", i);
        DataErrors why;
        if (o.driver != "drift" && o.driver != "pursuit")
            errors.Add(JsonPathJoin(path, "driver"), fmt::format("\"{}\" is not a driver (drift, pursuit)", o.driver));
        if (!engine::Assets::IsValidName(o.car) || !engine::Assets::Load<engine::Template>(o.car, why))
            errors.Add(JsonPathJoin(path, "car"), fmt::format("no car template \"{}\"", o.car));
        if (!engine::Assets::IsValidName(o.settings) || !engine::Assets::Load<BaseAIConfigAsset>(o.settings, why))
            errors.Add(JsonPathJoin(path, "settings"), fmt::format("no driver settings \"{}\"", o.settings));
        // Drivers with an explicit position skip this, as their distance is not used to place
        // them. Both ends of the line are allowed.
        if (!o.hasPosition && (o.distance < 0.0f || o.distance > line_.Length()))
            errors.Add(JsonPathJoin(path, "distance"),
                       fmt::format("{} is not on the line (it is {} long)", Metres(o.distance), Metres(line_.Length())));
    }
}

void LevelFile::PlaceGates(DataErrors& errors) {
    const LevelData& d = data_;
    if (d.checkpoints.size() != 3)
        errors.Add("/checkpoints", fmt::format("a level has three checkpoints (this one has {})", d.checkpoints.size()));
    std::vector<std::pair<const LevelGateData*, std::string>> all;
    for (std::size_t i = 0; i < d.checkpoints.size(); ++i) all.emplace_back(&d.checkpoints[i], JsonPathJoin("/checkpoints", i));
    // The finish goes last, which gives gates() its order and makes the distance test below
    // compare it with the last checkpoint.
    all.emplace_back(&d.finish, "/finish");

    // Starts below zero so that a first gate at distance 0 passes the "must lie further on" test.
    float previous = -1.0f;
    for (const auto& [gate, path] : all) {
        PlacedGate placed;
        placed.depth = gate->depth;
        if (gate->bay >= 0) {
            // The index is known to be 0 or more here, so the cast cannot wrap. With two bays, 0
            // and 1 are valid and 2 is refused.
            if (static_cast<std::size_t>(gate->bay) >= d.bays.size()) {
                errors.Add(JsonPathJoin(path, "bay"), fmt::format("there is no bay {} (the level has {})", gate->bay, d.bays.size()));
                continue;
            }
            // Parking: a small trigger in the middle of the bay, reached only by parking in it.
            LevelBayData bay = d.bays[static_cast<std::size_t>(gate->bay)];
            // Bay gates take the bay's pose and ignore their own distance and position. They also
            // skip the road test, since a bay may lie beside the road.
            Place(bay, placed.position, placed.yaw);
            placed.width = gate->width > 0.0f ? gate->width : 0.8f;
            placed.depth = 0.8f;
            placed.inBay = true;
            placed.baySize = bay.size;
        } else {
            if (!gate->hasPosition && (gate->distance < 0.0f || gate->distance > line_.Length())) {
                errors.Add(JsonPathJoin(path, "distance"),
                           fmt::format("{} is not on the line (it is {} long)", Metres(gate->distance), Metres(line_.Length())));
                // A skipped gate leaves gates_ short, but the error just added means the level is
                // never handed out.
                continue;
            }
            Place(*gate, placed.position, placed.yaw);
            float gap = 0.0f, half = 0.0f;
            if (!OnDrivableSurface(placed.position, gap, half)) {
                errors.Add(path, fmt::format("the gate stands off the road ({} from the line, the road is {} wide there)",
                                             Metres(gap), Metres(half * 2.0f)));
                continue;
            }
            placed.width = gate->width > 0.0f ? gate->width : line_.PoseAt(gate->distance).width;
        }
        placed.towing = gate->towing;
        placed.body = gate->body;
        float gap = 0.0f;
        // Bay and explicitly positioned gates get their place in the order from the closest point
        // of the line. A gate given by distance keeps that figure: on a 400 m loop a gate at 400
        // stands where the line begins, and the search could report 0.
        line_.Nearest(placed.position, placed.distance, gap);
        if (!gate->hasPosition && !placed.inBay)
            placed.distance = gate->distance;
        // A race's finish is its start/finish line, crossed every lap: it may stand anywhere.
        const bool raceLine = d.kind == LevelKind::race && gate == &d.finish;
        // Equal distances are refused too. After checkpoints at 120 and 300, a finish at 300 fails
        // while 301 passes.
        if (placed.distance <= previous && !raceLine)
            errors.Add(path, fmt::format("the gate at {} comes before the one ahead of it ({})", Metres(placed.distance),
                                         Metres(previous)));
        previous = placed.distance;
        gates_.push_back(placed);
    }
}

void LevelFile::PlaceProps(DataErrors& errors) {
    for (std::size_t i = 0; i < data_.props.size(); ++i) {
        const LevelPropData& prop = data_.props[i];
        const std::string path = JsonPathJoin("/props", i);
        DataErrors why;
        std::shared_ptr<const engine::Template> templ;
        // An invalid name is never loaded, so `why` stays empty and the message then carries no
        // reason in brackets.
        if (engine::Assets::IsValidName(prop.template_))
            templ = engine::Assets::Load<engine::Template>(prop.template_, why);
        if (!templ) {
            errors.Add(JsonPathJoin(path, "template"),
                       fmt::format("unknown template \"{}\"{}", prop.template_,
                                   why.empty() ? std::string() : " (" + why.errors().front().reason + ")"));
            continue;
        }
        std::vector<LevelPlacement> places;
        if (prop.every > 0.0f) {
            // Checked before the loop so that a tiny step cannot produce a huge row, and a row
            // that runs backwards is refused instead of placing nothing.
            if (!(prop.to >= prop.from) || (prop.to - prop.from) / prop.every > kMaxRow) {
                errors.Add(path, fmt::format("a row runs from `from` to `to` with at most {} props", kMaxRow));
                continue;
            }
            // The small allowance keeps the last prop when repeated adding lands slightly past
            // `to`. From 10 to 30 every 10 gives props at 10, 20 and 30.
            for (float at = prop.from; at <= prop.to + 1e-3f; at += prop.every) {
                LevelPlacement p = prop;
                // Rows are laid along the line even if the entry has a position; offset, lift and
                // turn are carried over from the entry to each copy.
                p.hasPosition = false;
                p.distance = at;
                places.push_back(p);
            }
        } else {
            places.push_back(prop);
        }
        const std::string name = !prop.name.empty() ? prop.name : templ->root().value("name", "Prop");
        for (const LevelPlacement& p : places) {
            if (!p.hasPosition && (p.distance < 0.0f || p.distance > line_.Length())) {
                errors.Add(JsonPathJoin(path, "distance"),
                           fmt::format("{} is not on the line (it is {} long)", Metres(p.distance), Metres(line_.Length())));
                // One message per entry is enough: distances in a row only grow, so the rest would
                // lie off the line as well.
                break;
            }
            PlacedProp placed{templ, name, {}, 0.0f, path};
            Place(p, placed.position, placed.yaw);
            props_.push_back(std::move(placed));
        }
    }
}

void LevelFile::ValidateTrailerFinish(DataErrors& errors) {
    const LevelGateData& f = data_.finish;
    if (f.body == ParkedBody::trailer && f.bay < 0)
        errors.Add("/finish/body", "only a bay finish can ask for the trailer to stand in it (give `bay`)");
    // Neither towing nor a parked trailer is asked for, so it does not matter whether the level
    // has one.
    if (!f.towing && f.body != ParkedBody::trailer)
        return;
    // A finish that waits for a trailer the level never places could not be completed.
    const auto isTrailer = [](const nlohmann::json& root) {
        // Looks at the components on the template's root, not at those of any children. The
        // is_object test has to come first, because value() throws on other kinds.
        const auto components = root.find("components");
        if (components == root.end() || !components->is_array())
            return false;
        return std::any_of(components->begin(), components->end(), [](const nlohmann::json& c) {
            return c.is_object() && c.value("type", "") == "TrailerController";
        });
    };
    if (std::none_of(props_.begin(), props_.end(), [&](const PlacedProp& p) { return isTrailer(p.templ->root()); }))
        errors.Add(f.towing ? "/finish/towing" : "/finish/body", "the finish needs a trailer but the level places none");
}

// Uses Place, so a bay given by distance needs line_ to be built first. The rectangle holds half
// sizes: a bay of 3 by 6 gives 1.5 and 3. Height is dropped.
GroundRect LevelFile::BayRect(const LevelBayData& bay) const {
    Vector3 p;
    float yaw = 0.0f;
    Place(bay, p, yaw);
    return {{p.x, p.z}, {bay.size.x * 0.5f, bay.size.y * 0.5f}, yaw};
}

void LevelFile::Place(const LevelPlacement& at, Vector3& position, float& yaw) const {
    // An empty line has no pose to offer, so the position is used then even when the file gave
    // none.
    const bool explicitly = at.hasPosition || line_.empty();
    if (explicitly) {
        position = data_.origin + at.position + Vector3{0, at.lift, 0};
        yaw = at.heading;
    } else {
        const LevelLine::Pose pose = line_.PoseAt(at.distance, at.offset);
        position = pose.position + Vector3{0, at.lift, 0};
        // A heading is absolute, while a turn is added to the line's own direction: where the road
        // points at 90, a turn of 15 gives 105.
        yaw = LevelRules::Yaw(pose.rotation) + at.turn;
    }
    // On a terrain things stand on its surface, not at the line's height between two of its points.
    if (float ground = 0.0f; TerrainHeight(position, ground))
        position.y = ground + at.lift + (explicitly ? at.position.y : 0.0f);
}

// A level without a terrain asset is valid: terrain_ stays null and TerrainHeight answers false
// everywhere.
void LevelFile::LoadTerrain(DataErrors& errors) {
    const LevelTerrainData& t = data_.terrain;
    if (t.asset.empty())
        return;
    DataErrors why;
    if (engine::Assets::IsValidName(t.asset))
        terrain_ = engine::Assets::Load<engine::TerrainData>(t.asset, why);
    if (!terrain_) {
        errors.Add("/terrain/asset", fmt::format("unknown terrain \"{}\"{}", t.asset,
                                                 why.empty() ? std::string() : " (" + why.errors().front().reason + ")"));
        return;
    }
    // Set before any height query, as TerrainHeight subtracts this corner to reach the terrain's
    // own coordinates and adds its y to the result.
    terrainCorner_ = data_.origin + t.corner;
    for (std::size_t i = 0; i < t.ground.size(); ++i)
        if (t.ground[i].TextureIndex >= terrain_->layerCount())
            errors.Add(JsonPathJoin(JsonPathJoin("/terrain/ground", i), "TextureIndex"),
                       fmt::format("the terrain has no layer {} (it has {})", t.ground[i].TextureIndex,
                                   terrain_->layerCount()));
}

// Only x and z of the point matter. When it answers false, `height` is left as it was.
bool LevelFile::TerrainHeight(Vector3 p, float& height) const {
    if (!terrain_)
        return false;
    const float x = p.x - terrainCorner_.x, z = p.z - terrainCorner_.z;
    if (!terrain_->Contains(x, z))
        return false;
    height = terrainCorner_.y + terrain_->SampleHeight(x, z);
    return true;
}

bool LevelFile::OnDrivableSurface(Vector3 p, float& gap, float& halfWidth) const {
    float along = 0.0f;
    line_.Nearest(p, along, gap);
    // Measured before any of the tests, so gap and width are filled in whichever way the answer
    // falls.
    halfWidth = line_.PoseAt(along).width * 0.5f;
    // A negative `to` means the road runs to the end of the line. The slack below forgives
    // rounding at the edges: on an 8 m road starting at 20, a point at 19.6 and 4.03 from the
    // centre still counts.
    const float roadTo = data_.road.to < 0.0f ? line_.Length() : data_.road.to;
    if (data_.road.build && along >= data_.road.from - 0.5f && along <= roadTo + 0.5f && gap <= halfWidth + 0.05f)
        return true;
    if (float ground = 0.0f; TerrainHeight(p, ground))
        return true;
    for (const LevelLotData& lot : data_.lots) {
        // Lots are tested as unrotated rectangles around their centre, and height plays no part.
        const Vector3 c = data_.origin + lot.center;
        if (LevelRules::Contains({{c.x, c.z}, {lot.size.x * 0.5f, lot.size.y * 0.5f}, 0.0f}, {p.x, p.z}))
            return true;
    }
    return false;
}

}  // namespace curbside
