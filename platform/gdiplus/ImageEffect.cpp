#include "platform/gdiplus/ImageEffect.h"

CImageEffect::CImageEffect() {
    ImageEffectInit();
}

void CImageEffect::ImageEffectInit() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_sharpen = NeutralSharpen();
    m_blur = NeutralBlur();
    m_brightCont = NeutralBrightCont();
    m_hueSat = NeutralHueSat();
    m_tint = NeutralTint();
    m_levels = NeutralLevels();
    m_colorBalance = NeutralColorBalance();
}

void CImageEffect::ImageEffectUpdateBitmap(Gdiplus::Bitmap*) {}

void CImageEffect::SetSharpen(const tagSharpenParam* param) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (param)
        m_sharpen = *param;
}
void CImageEffect::SetBlur(const tagBlurParam* param) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (param)
        m_blur = *param;
}
void CImageEffect::SetBrightcont(const tagBrightContParam* param) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (param)
        m_brightCont = *param;
}
void CImageEffect::SetHuesauration(const tagHueSatParam* param) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (param)
        m_hueSat = *param;
}
void CImageEffect::SetTint(const tagTintParam* param) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (param)
        m_tint = *param;
}
void CImageEffect::SetLevels(const tagLevelsParam* param) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (param)
        m_levels = *param;
}
void CImageEffect::SetColorbalance(const tagColorBalanceParam* param) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (param)
        m_colorBalance = *param;
}
