#pragma once
// The first scene as the builder writes it: an orthographic camera and a yellow quad game object
// (transform, mesh filter, mesh renderer) in "mainData", its mesh, material and shader in
// "sharedassets0.assets", so every reference crosses into the other file.

#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/FastPropertyName.h"

class Camera;
class SerializedFileWriter;
struct DataFolderFiles;
namespace Quarn
{
class GameObject;
class Material;
} // namespace Quarn

namespace FirstPixelsScene
{
const ColorRGBAf kBackground(0, 0, 1, 1);
const ColorRGBAf kQuadColor(1, 1, 0, 1);

Lumaform::FastPropertyName ColorProperty();
// Writes the game object and its components into the file.
void AddGameObject(SerializedFileWriter& writer, int file, Quarn::GameObject& gameObject);
// An orthographic camera at the origin looking along +z, seeing y from -1 to 1.
Camera& AddCamera(Quarn::GameObject& gameObject);
// The scene's objects; the material it wrote through outMaterial when asked.
void Write(SerializedFileWriter& writer, const DataFolderFiles& files, Quarn::Material** outMaterial = nullptr);
} // namespace FirstPixelsScene
