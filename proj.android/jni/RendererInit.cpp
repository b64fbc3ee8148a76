// Native side of the engine's Android renderer (the Java class
// com.vantrel.engine.GameRenderer, a GLSurfaceView renderer): every call comes
// on the GL thread with the surface's context current.
#include <jni.h>

#include <string>

#include "app/AppDelegate.h"
#include "engine/app/Application.h"
#include "engine/app/GlView.h"
#include "engine/core/Director.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/android/AAudioOutput.h"
#include "engine/platform/android/jni/Jni.h"

extern "C" {

// Before the first nativeInit (the activity's onCreate): the app's installed
// package (ApplicationInfo.sourceDir), whose "assets/" folder is the content,
// and its files folder (Context.getFilesDir()), where the save files go. Until
// the folder has come nothing is saved. Once the game runs the call is refused:
// the record it loaded would otherwise be written over what another folder holds.
JNIEXPORT void JNICALL Java_com_vantrel_engine_GameRenderer_nativeSetPaths(JNIEnv* env, jclass,
                                                                           jstring packagePath,
                                                                           jstring filesDir) {
    if (engine::Application::getInstance()) {
        engine::log("files: the host's package and files folder came after the launch; kept as they were");
        return;
    }
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string dir = engine::jni::toUtf8(env, filesDir);
    if (!dir.empty()) {
        if (engine::makeDirectories(dir))
            files->setWritablePath(dir);
        else
            engine::log("files: cannot use the files folder %s", dir.c_str());
    }
    const std::string package = engine::jni::toUtf8(env, packagePath);
    // A package that cannot be read is logged where it is opened.
    if (!package.empty()) (void)files->addSearchPackage(package, "assets/", true);
}

// The GL surface was created (again) with this size in pixels.
JNIEXPORT void JNICALL Java_com_vantrel_engine_GameRenderer_nativeInit(JNIEnv*, jclass, jint width,
                                                                       jint height) {
    engine::startAndroidAudio();  // once: the mixer on AAudio, before the game asks for music
    AppDelegate::rendererInit(static_cast<int>(width), static_cast<int>(height));
}

// One frame of the main loop; `dt` is the time since the previous frame in seconds.
JNIEXPORT void JNICALL Java_com_vantrel_engine_GameRenderer_nativeRender(JNIEnv*, jclass, jfloat dt) {
    if (engine::GlView* view = engine::GlView::getDirectorView()) view->drawFrame(static_cast<float>(dt));
}

JNIEXPORT void JNICALL Java_com_vantrel_engine_GameRenderer_nativeOnPause(JNIEnv*, jclass) {
    if (engine::Application* app = engine::Application::getInstance()) app->applicationDidEnterBackground();
    engine::pauseAndroidAudio();  // and the device is let go
}

JNIEXPORT void JNICALL Java_com_vantrel_engine_GameRenderer_nativeOnResume(JNIEnv*, jclass) {
    engine::resumeAndroidAudio();
    if (engine::Application* app = engine::Application::getInstance()) app->applicationWillEnterForeground();
}

// Finger events in window pixels (origin top left); phase 0 down, 1 move, 2 up, 3 cancel.
JNIEXPORT void JNICALL Java_com_vantrel_engine_GameRenderer_nativeTouch(JNIEnv*, jclass, jint phase, jint id,
                                                                        jfloat x, jfloat y) {
    engine::Director* d = engine::Director::getInstance();
    engine::Vec2 p = d->convertWindowToDesign(engine::Vec2(x, y));
    engine::TouchDispatcher& t = d->getTouchDispatcher();
    switch (phase) {
        case 0:
            t.touchBegan(id, p);
            break;
        case 1:
            t.touchMoved(id, p);
            break;
        case 2:
            t.touchEnded(id, p);
            break;
        default:
            t.touchCancelled(id, p);
            break;
    }
}

JNIEXPORT void JNICALL Java_com_vantrel_engine_GameRenderer_nativeKeyBack(JNIEnv*, jclass) {
    engine::Director::getInstance()->keyBackClicked();
}

}  // extern "C"
