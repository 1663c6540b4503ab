#pragma once
// Images decoded from PNG files (libpng) or from PNG and JPEG bytes (libpng, libjpeg) under a
// pixel limit, with their scale, and the view that shows one.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "Platform/UIKit/View.h"

class UIImage : public NSObject
{
public:
    // Null when the file is missing or is not a readable PNG.
    static std::shared_ptr<UIImage> ImageWithContentsOfFile(const std::string& path);
    // PNG or JPEG bytes (told apart by their signature) shown at `scale` pixels per point. Null
    // when they are neither, damaged, or more than `maxPixels` pixels (checked before decoding).
    static std::shared_ptr<UIImage> ImageWithData(const void* bytes, size_t length, float scale, size_t maxPixels);
    // The same pixels at another scale.
    std::shared_ptr<UIImage> WithScale(float scale) const;

    // Pixels.
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    float Scale() const { return m_Scale; }
    // Points: pixels divided by the scale.
    CGSize Size() const { return CGSize{float(m_Width) / m_Scale, float(m_Height) / m_Scale}; }
    // RGBA, 8 bits per channel, top row first.
    const std::vector<uint8_t>& Pixels() const { return m_Pixels; }
    const std::string& Path() const { return m_Path; }

private:
    int m_Width = 0, m_Height = 0;
    float m_Scale = 1;
    std::vector<uint8_t> m_Pixels;
    std::string m_Path;
};

class UIImageView : public UIView
{
public:
    // The frame is the image's size in points (empty without an image).
    explicit UIImageView(std::shared_ptr<UIImage> image = nullptr);
    explicit UIImageView(const CGRect& frame) : UIView(frame) {}

    UIImage* Image() const { return m_Image.get(); }
    void SetImage(std::shared_ptr<UIImage> image) { m_Image = std::move(image); }

private:
    std::shared_ptr<UIImage> m_Image;
};

enum UIActivityIndicatorViewStyle
{
    UIActivityIndicatorViewStyleWhiteLarge = 0,
    UIActivityIndicatorViewStyleWhite = 1,
    UIActivityIndicatorViewStyleGray = 2,
};

class UIActivityIndicatorView : public UIView
{
public:
    explicit UIActivityIndicatorView(int style);

    int Style() const { return m_Style; }
    void StartAnimating() { m_Animating = true; }
    void StopAnimating() { m_Animating = false; }
    bool IsAnimating() const { return m_Animating; }

private:
    int m_Style;
    bool m_Animating = false;
};
