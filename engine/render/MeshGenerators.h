#pragma once
#include <map>
#include <string>

#include "engine/render/Mesh.h"

namespace engine {

// Shape of the generated car body, in metres; +z is the nose, y = 0 the ground.
struct CarBodyShape {
    float length = 4.2f;            ///< Bumper to bumper (m)
    float width = 1.8f;             ///< Widest point (m)
    float groundClearance = 0.25f;  ///< Underside above the ground (m)
    float beltHeight = 0.95f;       ///< Where the cabin starts narrowing (m)
    float hoodHeight = 0.98f;       ///< Hood top at the windscreen base (m)
    float roofHeight = 1.45f;       ///< Roof top (m)
    float bootHeight = 1.02f;       ///< Boot lid top (m)
    float roofWidth = 1.35f;        ///< Roof width (m)
    float windscreenBase = 0.75f;   ///< z of the windscreen foot (m)
    float roofFront = 0.05f;        ///< z where the roof starts (m)
    float roofRear = -0.95f;        ///< z where the roof ends (m)
    float bootStart = -1.55f;       ///< z of the rear window foot (m)
    int slices = 64;                ///< Rings along the length
    int ringVertices = 48;          ///< Vertices around each ring
};

// A piece of the car body's surface (bonnet, boot lid, bumper, door, side window), lifted slightly
// off the shell so it can be drawn over it and come off on its own. Either an angle band around the
// body (0° the right side, 90° the top, 180° the left side, 270° the underside) or, with `side` ±1, a
// band between two heights on the right (+1) or left (-1) flank.
struct CarPanelRegion {
    float zFrom = -0.5f, zTo = 0.5f;  ///< along the length (m)
    float aFrom = 30.0f, aTo = 150.0f;  ///< degrees around the body (angle mode)
    int side = 0;                       ///< 0 angle band; +1 / -1 right / left flank between heights
    float yFrom = 0.4f, yTo = 0.9f;     ///< flank band heights (m)
    float topMargin = 0.05f;            ///< a flank band stays this far below the top line (m)
    int cols = 16, rows = 16;           ///< quads along z and across
    float offset = 0.01f;               ///< lift off the shell (m)
    Vector3 pivot;                      ///< subtracted from every vertex: the panel's own origin
};

// Procedural meshes for the content: every one has normals, uvs and bounds computed. Pivots sit where
// a designer would place the object: boxes and walls at their centre, ramps and car bodies on the
// ground, wheels on their axle (the x axis).
class MeshGenerators {
public:
    static MeshPtr Box(Vector3 size, float uvTile = 1.0f);
    // Flat ground in the xz plane facing up; the texture repeats `tiles` times across each side.
    static MeshPtr Plane(float sizeX, float sizeZ, float tilesX = 1.0f, float tilesZ = 1.0f,
                         int subdivisions = 1);
    // A wheel: round in the yz plane, axle along x, capped on both sides.
    static MeshPtr Cylinder(float radius, float width, int segments = 32);
    static MeshPtr CarBody(const CarBodyShape& shape = CarBodyShape());
    static MeshPtr CarPanel(const CarBodyShape& shape, const CarPanelRegion& region);
    // A pane in the xy plane facing -z and +z (two sides, so it shows from inside the car too).
    static MeshPtr GlassPane(float width, float height);
    // A lamp lens: a shallow disc whose face points along +z.
    static MeshPtr Lamp(float radius, float depth, int segments = 20);
    // A wedge rising along +z from the ground to `height` at its far end.
    static MeshPtr Ramp(float width, float length, float height);
    // A box standing on the ground, texture tiled once per metre.
    static MeshPtr Wall(float length, float height, float thickness);
    // A tree trunk: a cylinder standing on the ground along +y, narrowing from `bottomRadius` to
    // `topRadius`, open at both ends (the canopy covers the top, the ground the foot).
    static MeshPtr Trunk(float bottomRadius, float topRadius, float height, int segments = 10);
    // A tree's leaf crown: a sphere of `radius` stretched to `height`, its surface pushed in and out
    // by a few lobes so no two seeds give the same outline. Centred on its middle.
    static MeshPtr Canopy(float radius, float height, int segments = 12, float seed = 0.0f);
    // A rectangular frame in the xy plane round a `width` × `height` opening, bars `bar` wide and
    // `depth` deep: the rubber and pillars round a car's window, drawn as one mesh.
    static MeshPtr Frame(float width, float height, float bar, float depth);
    // Two equal boxes mirrored across x, their centres `gap` apart: door mirrors, front seats.
    static MeshPtr BoxPair(Vector3 size, float gap);

    // The generators by name for content files ("Box", "Plane", "Cylinder", "Wheel", "CarBody", "CarPanel", "Glass",
    // "Lamp", "Ramp", "Wall", "Trunk", "Canopy", "Frame", "BoxPair"); missing parameters take the defaults. Unknown names give null.
    static MeshPtr ByName(const std::string& name, const std::map<std::string, float>& params = {});
    // The accepted range of a content file's generator parameter: counts ("segments", "subdivisions")
    // bound the vertices made, so "segments": 1e8 cannot eat the machine's memory; sizes and tilings
    // are 0 … 10000. False with the reason.
    static bool CheckParameter(const std::string& key, double value, std::string& why);
    // A car body's profile must run nose to tail: windscreen foot, roof front, roof rear, rear window
    // foot, each behind the one before and all inside the length. False with the reason.
    static bool CheckCarShape(const std::map<std::string, float>& params, std::string& why);
};

}  // namespace engine
