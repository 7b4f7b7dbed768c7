' Creates the add-in by its programmatic identifier, as a script does, and reads and writes its
' sBvnPath property through IDispatch.
'   cscript //nologo BvnPath.vbs PROGID TEXT
Set addIn = CreateObject(WScript.Arguments(0))
WScript.Echo "read: [" & addIn.sBvnPath & "]"
addIn.sBvnPath = WScript.Arguments(1)
WScript.Echo "read after writing: [" & addIn.sBvnPath & "]"
