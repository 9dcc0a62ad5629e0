#pragma once
// Scenery pieces for pictures: skies, hills, trees, blossoms, lights and
// weather. Sizes are in pixels of the bitmap drawn into.

#include "platform/render/ArtPaint.h"

namespace platform::render::art {

void Sky(Bitmap& bmp, Color top, Color bottom);
void Stars(Bitmap& bmp, float y0, float y1, int count, std::uint32_t seed, Color color);
void Moon(Bitmap& bmp, Vector2 center, float radius, Color color);
void Sun(Bitmap& bmp, Vector2 center, float radius, Color color);
// A rolling ridge whose top is at baseY +- amplitude, filled to the bottom.
void Hills(Bitmap& bmp, float baseY, float amplitude, float waves, float phase, Color color);
void Pine(Bitmap& bmp, float x, float baseY, float height, Color color, bool snow);
void RoundTree(Bitmap& bmp, float x, float baseY, float height, Color crown, Color trunk);
void Blossom(Bitmap& bmp, Vector2 center, float radius, Color petals);
void Petal(Bitmap& bmp, Vector2 center, float size, float angleDeg, Color color);
void Flower(Bitmap& bmp, Vector2 center, float radius, Color petals, Color heart);
void Firework(Bitmap& bmp, Vector2 center, float radius, Color color);
void Lantern(Bitmap& bmp, Vector2 top, float size, Color body);
void MapleLeaf(Bitmap& bmp, Vector2 center, float size, float angleDeg, Color color);
void Heart(Bitmap& bmp, Vector2 center, float size, Color color);
void PalmFrond(Bitmap& bmp, Vector2 root, Vector2 tip, float bend, float width, Color color);
void Snow(Bitmap& bmp, int count, std::uint32_t seed, float maxRadius, float alpha);
void Rain(Bitmap& bmp, int count, std::uint32_t seed, Color color);
void Fog(Bitmap& bmp, float y, float height, Color color);

}  // namespace platform::render::art
