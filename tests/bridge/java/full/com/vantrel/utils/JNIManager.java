package com.vantrel.utils;

import java.util.ArrayList;
import java.util.List;

// Test stand-in for the Android host's bridge class: records every message the
// game sends and plays the host's part of a few exchanges.
public class JNIManager {
    private static final JNIManager instance = new JNIManager();
    private static final List<String> received = new ArrayList<>();
    public static String lastString;
    public static int throwOnCode = -1;

    public static Object getJavaObject() {
        return instance;
    }

    public void cpp2java(int code) {
        received.add("code " + code);
        if (code == throwOnCode) throw new IllegalStateException("host failed on " + code);
    }

    public void cpp2javaSendPosition(int code, int x, int y, int direction) {
        received.add("pos " + code + " " + x + " " + y + " " + direction);
    }

    public void cpp2javaInteger(int code, int value) {
        received.add("int " + code + " " + value);
    }

    public void cpp2javaInteger2(int code, int a, int b) {
        received.add("int2 " + code + " " + a + " " + b);
    }

    public void cpp2javaString(int code, String text) {
        lastString = text;
        received.add("string " + code + " " + text);
    }

    public static String[] takeReceived() {
        String[] out = received.toArray(new String[0]);
        received.clear();
        return out;
    }

    public static boolean lastStringEquals(String expected) {
        return expected.equals(lastString);
    }

    public static int[] readCounts() {
        return new int[] {java2cppGetMapLevel(), java2cppGetWinCount(), java2cppGetLoseCount()};
    }

    public static void loadLibrary(String path) {
        System.load(path);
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
