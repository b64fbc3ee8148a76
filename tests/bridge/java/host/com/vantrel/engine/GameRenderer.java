package com.vantrel.engine;

// Test stand-in for the host's renderer class (a GLSurfaceView.Renderer in the
// app): the native methods the library exports for it, called the way the app
// calls them, and nothing else.
public class GameRenderer {
    public static native void nativeSetPaths(String packagePath, String filesDir);
    public static native void nativeInit(int width, int height);
    public static native void nativeRender(float dt);
    public static native void nativeOnPause();
    public static native void nativeOnResume();
    public static native void nativeTouch(int phase, int id, float x, float y);
    public static native void nativeKeyBack();
}
