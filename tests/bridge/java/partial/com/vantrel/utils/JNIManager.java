package com.vantrel.utils;

import java.util.ArrayList;
import java.util.List;

// A host bridge class that lacks two of the five methods (an older or broken
// host): the game must drop those messages and keep working.
public class JNIManager {
    private static final JNIManager instance = new JNIManager();
    private static final List<String> received = new ArrayList<>();

    public static Object getJavaObject() {
        return instance;
    }

    public void cpp2java(int code) {
        received.add("code " + code);
    }

    public void cpp2javaInteger(int code, int value) {
        received.add("int " + code + " " + value);
    }

    // The position method has the wrong signature: it does not count as present.
    public void cpp2javaSendPosition(int code, int x, int y) {
        received.add("badpos " + code);
    }

    public void cpp2javaString(int code, String text) {
        received.add("string " + code + " " + text);
    }

    public static String[] takeReceived() {
        String[] out = received.toArray(new String[0]);
        received.clear();
        return out;
    }

    public static native void java2cpp(int code);
    public static native void java2cppInt(int code, int value);
    public static native void java2cppInt2(int code, int a, int b);
    public static native void java2cppString(int code, String text);
    public static native void java2cppReceivePosition(int code, int x, int y, int direction);
    public static native int java2cppGetMapLevel();
    public static native int java2cppGetWinCount();
    public static native int java2cppGetLoseCount();
}
