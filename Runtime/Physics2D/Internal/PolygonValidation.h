#pragma once

// The conditions under which Box2D's polygon set-up succeeds, checked on a copy before Box2D sees
// the points (the library asserts on what it cannot take).

struct b2Vec2;

bool ValidatePolygonShape(const b2Vec2* points, int count);
