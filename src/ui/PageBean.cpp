/*
 * Stores a page's opener and reads openness from its live object.
 */
#include "ui/PageBean.h"

#include <utility>

PageBean::PageBean(PageType type, OpenPageCallback openCall) : _pageType(type), openPageCallback(std::move(openCall)) {}

bool PageBean::isOpen() const { return _pageGo->activeSelf(); }
