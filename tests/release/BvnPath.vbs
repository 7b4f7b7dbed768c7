' Creates the add-in by its programmatic identifier, as a script does, and reads and writes its
' sBvnPath property through IDispatch; says so when it cannot be created.
'   cscript //nologo BvnPath.vbs PROGID TEXT
On Error Resume Next
Set addIn = CreateObject(WScript.Arguments(0))
If Err.Number <> 0 Then
    WScript.Echo "not created: error " & Err.Number & ", " & Err.Description
    WScript.Quit 1
End If
On Error GoTo 0
WScript.Echo "read: [" & addIn.sBvnPath & "]"
addIn.sBvnPath = WScript.Arguments(1)
WScript.Echo "read after writing: [" & addIn.sBvnPath & "]"
