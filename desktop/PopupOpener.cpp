/*
 * Builds the popup that a kind name asks for and lays it over the running scene's first child, or
 * over the scene itself when it has no children. Only alert, choice and update use the type
 * number; the other kinds ignore it.
 */
#include "PopupOpener.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/Log.h"
#include "menus/AlertPopup.h"
#include "menus/AttendancePopup.h"
#include "menus/GPlusLoginPopup.h"
#include "menus/GPlusPopup.h"
#include "menus/SettingPopup.h"
#include "menus/UpdatePopup.h"
#include "records/GameManager.h"
#include "ui/ChoicePopup.h"

namespace desktop {

bool openPopup(const std::string& kind, int type) {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return false;
    engine::Node* screen = scene->getChildren().empty() ? scene : scene->getChildren()[0].get();
    // Holds the popup past its branch, where the typed pointer p goes out of scope. It stays null
    // for an unknown kind and for a failed create(), so both end in the same log line and false.
    engine::RefPtr<engine::Layer> popup;
    if (kind == "alert") {
        engine::RefPtr<AlertPopup> p = AlertPopup::create();
        if (p) p->setPopupType(static_cast<AlertPopupType::Type>(type));
        popup = p.get();
    } else if (kind == "choice") {
        engine::RefPtr<ChoicePopup> p = ChoicePopup::create();
        if (p) p->setPopupType(static_cast<ChoicePopupType::Type>(type));
        popup = p.get();
    } else if (kind == "update") {
        // The type goes through GameManager, not the popup, and is set before the popup is
        // created.
        GameManager::Instance()->setUpdateType(type);
        popup = UpdatePopup::create().get();
    } else if (kind == "attendance") {
        popup = AttendancePopup::create().get();
    } else if (kind == "setting") {
        popup = SettingPopup::create().get();
    } else if (kind == "gplus") {
        popup = GPlusPopup::create().get();
    } else if (kind == "login") {
        popup = GPlusLoginPopup::create().get();
    }
    if (!popup) {
        engine::log("runner: no popup '%s' %d", kind.c_str(), type);
        return false;
    }
    // Tag 7: a tag the main menu leaves the back key to, as for its own popups.
    screen->addChild(popup.get(), 100, 7);
    return true;
}

}  // namespace desktop
